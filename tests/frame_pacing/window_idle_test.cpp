// Scenes in a window where nothing moves: the scene views let go of the window's ticks, and the
// process sleeps (its CPU time and its main thread's wake-ups read from /proc over a few seconds);
// a change afterwards is drawn at once, and a scene that moves at every frame is drawn at every
// frame as before.
#include "window_fixture.h"

#include "main_thread_wakeups.h"
#include "process_cpu.h"
#include "services/resources/vantrel_resources.h"
#include "test_resources.h"

#include "creator3d.h"

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>

namespace vantrel::testing {
namespace {

namespace pv = platform::view;
using namespace std::chrono_literals;

// A blue 2D scene with a red 64 x 64 sprite at its centre.
constexpr const char* kSprite2D =
    "var square = new Float32Array([6, 0, 25, 0, 0, 4, 4]);"
    "var texture = _rezazad2o.createTextureFromCanvas(_creatorCanvas.rasterize(0, 4, 4, 1, square, 7, ['#ff0000']));"
    "var scene = _rezazad2o.createScene(); _rezazad2o.sceneSetClearColor(scene, 0, 0, 1, 1);"
    "function sprite(x, y) {"
    "  var e = _rezazad2o.createEntity(); _rezazad2o.addEntityToScene(scene, e);"
    "  _rezazad2o.setSprite(e, texture); _rezazad2o.setSpriteSize(e, 64, 64); _rezazad2o.setPosition(e, x, y);"
    "  return e;"
    "}"
    "var still = sprite(0, 0);";

// Boxes dropped on a floor at 100 units a metre; they come to rest and sleep.
constexpr const char* kPhysics2D =
    "_rezazad2o.physicsConfigure(0, -980, 100, 4);"
    "var floor = sprite(0, -200); _rezazad2o.setSpriteSize(floor, 600, 20);"
    "_rezazad2o.physicsAddBox(_rezazad2o.physicsCreateBody(floor, 0), 300, 10, 0, 0, 1, 0.6, 0, false);"
    "for (var i = 0; i < 5; i++) {"
    "  var box = sprite(-200 + i * 90, 40 + i * 30);"
    "  _rezazad2o.physicsAddBox(_rezazad2o.physicsCreateBody(box, 2), 32, 32, 0, 0, 1, 0.6, 0, false);"
    "}";

// A looping clip plays on a sprite of another scene: it is not seen, and keeps no frames going.
constexpr const char* kClipElsewhere2D =
    "var sheet = new Float32Array([0, 0, 0.5, 1, 0.5, 0, 1, 1]);"
    "var elsewhere = _rezazad2o.createScene(), hidden = _rezazad2o.createEntity();"
    "_rezazad2o.addEntityToScene(elsewhere, hidden); _rezazad2o.setSprite(hidden, texture);"
    "_rezazad2o.playAnimation(hidden, _rezazad2o.defineAnimation(hidden, sheet, 10, true));";

// The sprite plays a one-shot clip backwards: it ends on its first frame, with its end event.
constexpr const char* kClipBackwards2D =
    "var sheet = new Float32Array([0, 0, 0.5, 1, 0.5, 0, 1, 1]), ended = 0;"
    "_rezazad2o.setOnAnimEvent(function (e) { if (e.entityId === still && e.type === 1) ended++; });"
    "_rezazad2o.playAnimation(still, _rezazad2o.defineAnimation(still, sheet, 10, false));"
    "_rezazad2o.setAnimationSpeed(still, -1);";

// A red square in front of the camera on a blue sky, its material in `red`.
constexpr const char* kSquare3D =
    "var c = _creator; c.createEngine([]);"
    "var scene3d = c.createScene(); c.attachCameraToAR(scene3d, c.createEntity());"
    "c.setCameraProjection(scene3d, 90, 0.1, 100); c.setSkybox(scene3d, 0x336699);"
    "var red = c.createMaterial(_creatorUtils.fetchLocal('test_unlit.filamat'));"
    "c.setUniformRgb(red, 'baseColor', 0xff0000);"
    "var square3d = c.createEntity();"
    "c.setMesh(square3d, red, new Float32Array([-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0]),"
    "          new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1]), new Uint16Array([0, 1, 2, 0, 2, 3]),"
    "          new Float32Array(8), 0);"
    "c.setPosition(square3d, 0, 0, -1); c.addEntityToScene(scene3d, square3d);";

// A box dropped on a floor; it comes to rest and Bullet puts it to sleep.
constexpr const char* kPhysics3D =
    "var floor3d = c.createEntity(); c.addEntityToScene(scene3d, floor3d); c.setPosition(floor3d, 0, -3, -6);"
    "c.physicsCreateBox(floor3d, 10, 0.5, 10, 0, 0);"
    "var box3d = c.createEntity(); c.addEntityToScene(scene3d, box3d); c.setPosition(box3d, 0, 0, -6);"
    "c.physicsCreateBody(box3d, c.physicsBuildBox(0.5, 0.5, 0.5), 2, 0, false, false);";

// An emitter that spawns nothing by itself (rate 0) in front of the camera.
constexpr const char* kEmitter3D =
    "var sparks = c.createEntity(); c.addEntityToScene(scene3d, sparks); c.setPosition(sparks, 0, 0, -2);"
    "var points = c.createMaterial(_creatorUtils.fetchLocal('test_particle_points.filamat'));"
    "c.createParticleSystem(sparks, points, 100); c.setParticleSystemConfig(sparks, new Float32Array([3, 1, 0]));";

// A burst of particles that live a fifth of a second.
constexpr const char* kBurst3D =
    "c.setParticleSystemConfig(sparks, new Float32Array([2, 2, 0.2, 0.2])); c.spawnParticles(sparks, 20);";

struct IdleScene {
  const char* name;
  std::string script;
  bool is3D;
  const char* settled = "true";  // holds once the scene sleeps
};

void PrintTo(const IdleScene& scene, std::ostream* out) { *out << scene.name; }

class WindowIdle : public WindowPacing {
 protected:
  WindowIdle() { realClock = true; }

  void SetUp() override {
    WindowPacing::SetUp();
    if (HasFatalFailure()) return;
    VantrelResources::registerFolder(testResourceFolder());
  }
  void TearDown() override {
    // The update functions are the process's, as the engine is: none is left for the next test.
    eval("if (typeof c !== 'undefined') { c.setLateUpdate(null); c.closeScene(); } _rezazad2o.closeScene();");
    WindowPacing::TearDown();
    VantrelResources::resetRegistrations();
  }

  // Opens a 3D scene made by `script`; false (skipping the test) without a 3D engine.
  bool open3D(const std::string& script) {
    if (!VantrelResources::localAsset("test_unlit.filamat")) {
      ADD_FAILURE() << "no test_unlit.filamat in the test resource folder";
      return false;
    }
    eval(script + "c.openScene(scene3d);");
    return creator3d::hasEngine() && view3d() != nullptr;
  }

  // Whether the scene views and the window have all stopped their ticks.
  bool asleep() const {
    const ZoduvorIZOdar* view3 = view3d();
    const Rezazad2OView* view2 = view2d();
    return (view3 == nullptr || !view3->drawsAtTicks()) && (view2 == nullptr || !view2->drawsAtTicks()) &&
           !window->isTicking();
  }
  void waitUntilAsleep() {
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return asleep(); }, 30000ms)) << "the scene never slept";
  }

  // The window's last frame at a point of its content.
  pv::Image::Pixel shown(int x, int y) const { return window->lastFrame().pixel(x, y); }
};

class WindowIdleScenes : public WindowIdle, public ::testing::WithParamInterface<IdleScene> {};

// Left alone, a still or settled scene costs the process next to nothing: well under a
// twentieth of a core and a few wake-ups a second, where drawing every frame cost a fifth of a
// core and 60 wake-ups or more. So does a 2D scene while a clip plays on a sprite it does not
// show, or after a clip played backwards has ended on its first frame; and a 3D scene with a
// particle emitter that has nothing alive: none spawned, or all expired.
TEST_P(WindowIdleScenes, ASceneWhereNothingMovesSleeps) {
  const IdleScene& scene = GetParam();
  if (scene.is3D) {
    if (!open3D(scene.script)) GTEST_SKIP() << "no 3D engine on this display";
  } else {
    eval(scene.script + "_rezazad2o.openScene(scene);");
    ASSERT_NE(view2d(), nullptr);
  }
  waitUntilAsleep();
  EXPECT_EQ(number(std::string("(") + scene.settled + ") ? 1 : 0"), 1) << scene.name << ": " << scene.settled;
  runFor(300);

  constexpr double kSeconds = 3;
  const double cpuFrom = cpuSeconds(getpid());
  const long wakeupsFrom = mainThreadWakeups();
  const auto start = std::chrono::steady_clock::now();
  runFor(static_cast<unsigned>(kSeconds * 1000));
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  const double cpu = (cpuSeconds(getpid()) - cpuFrom) / seconds;
  const double wakeups = static_cast<double>(mainThreadWakeups() - wakeupsFrom) / seconds;
  EXPECT_LT(cpu, 0.05) << scene.name << ": " << cpu << " of a core";
  EXPECT_LT(wakeups, 10) << scene.name << ": " << wakeups << " wake-ups a second";
  EXPECT_TRUE(asleep()) << scene.name;
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, WindowIdleScenes,
    ::testing::Values(IdleScene{"Still2D", kSprite2D, false},
                      IdleScene{"SettledPhysics2D", std::string(kSprite2D) + kPhysics2D, false},
                      IdleScene{"ClipElsewhere2D", std::string(kSprite2D) + kClipElsewhere2D, false},
                      IdleScene{"ClipPlayedBackwards2D", std::string(kSprite2D) + kClipBackwards2D, false, "ended === 1"},
                      IdleScene{"Still3D", kSquare3D, true},
                      IdleScene{"SettledPhysics3D", std::string(kSquare3D) + kPhysics3D, true},
                      IdleScene{"EmptyEmitter3D", std::string(kSquare3D) + kEmitter3D, true},
                      IdleScene{"ExpiredParticles3D", std::string(kSquare3D) + kEmitter3D + kBurst3D, true}),
    [](const ::testing::TestParamInfo<IdleScene>& scene) { return std::string(scene.param.name); });

// A change made while the scene sleeps is drawn at once, and the scene sleeps again after it.
TEST_F(WindowIdle, AChangeAfterSleepingIsDrawnAtOnce2D) {
  eval(std::string(kSprite2D) + "_rezazad2o.openScene(scene);");
  waitUntilAsleep();
  window->present();
  ASSERT_EQ(shown(20, 20), (pv::Image::Pixel{0, 0, 255, 255})) << "the blue scene";
  ASSERT_EQ(shown(320, 240), (pv::Image::Pixel{255, 0, 0, 255})) << "the red sprite";
  const uint64_t draws = view2d()->frame().drawCount();
  const uint64_t renders = view2d()->frame().renderCount();

  eval("setTimeout(function () { _rezazad2o.sceneSetClearColor(scene, 0, 1, 0, 1);"
       "                         _rezazad2o.setPosition(still, 100, 0); }, 50);");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return shown(20, 20) == pv::Image::Pixel{0, 255, 0, 255}; }, 5000ms))
      << "the new colour never showed";
  EXPECT_EQ(shown(420, 240), (pv::Image::Pixel{255, 0, 0, 255})) << "the sprite moved";
  EXPECT_EQ(shown(320, 240), (pv::Image::Pixel{0, 255, 0, 255}));
  waitUntilAsleep();
  EXPECT_EQ(view2d()->frame().drawCount() - draws, 1u) << "the first frame after waking drew the change, the last";
  EXPECT_EQ(view2d()->frame().renderCount() - renders, 1u) << "one render for the change";
}

TEST_F(WindowIdle, AChangeAfterSleepingIsDrawnAtOnce3D) {
  if (!open3D(kSquare3D)) GTEST_SKIP() << "no 3D engine on this display";
  waitUntilAsleep();
  window->present();
  ASSERT_EQ(shown(320, 240), (pv::Image::Pixel{255, 0, 0, 255})) << "the red square";
  const uint64_t renders = view3d()->renderCount();

  eval("setTimeout(function () { c.setUniformRgb(red, 'baseColor', 0x00ff00); }, 50);");
  ASSERT_TRUE(
      platform::pumpMainLoopUntil([&] { return shown(320, 240) == pv::Image::Pixel{0, 255, 0, 255}; }, 10000ms))
      << "the new colour never showed";
  waitUntilAsleep();
  EXPECT_EQ(view3d()->renderCount() - renders, 1u) << "one render for the change";
}

// An update function keeps a 3D scene's frames coming, but an emitter with nothing alive beside
// it renders nothing: neither one that never spawned nor one whose particles have expired. Its
// live particles render at every frame.
TEST_F(WindowIdle, UpdatesBesideAnEmitterWithNothingAliveRenderNothing3D) {
  if (!open3D(std::string(kSquare3D) + kEmitter3D + "var updates = 0; c.setLateUpdate(function () { updates++; });")) {
    GTEST_SKIP() << "no 3D engine on this display";
  }
  // Thirty frames, however long a loaded machine takes to run them.
  const auto thirtyUpdates = [&] {
    const double from = number("updates");
    return platform::pumpMainLoopUntil([&] { return number("updates") >= from + 30; }, 60000ms);
  };
  ASSERT_TRUE(thirtyUpdates()) << "no updates";
  uint64_t renders = view3d()->renderCount();
  ASSERT_TRUE(thirtyUpdates()) << "the updates stopped";
  EXPECT_EQ(view3d()->renderCount() - renders, 0u) << "an emitter that never spawned";

  eval(kBurst3D);
  ASSERT_TRUE(thirtyUpdates()) << "the updates stopped";
  EXPECT_GT(view3d()->renderCount() - renders, 1u) << "live particles render";
  // They lived a fifth of a second: gone after thirty frames, and their last picture drawn.
  renders = view3d()->renderCount();
  ASSERT_TRUE(thirtyUpdates()) << "the updates stopped";
  EXPECT_EQ(view3d()->renderCount() - renders, 0u) << "an emitter whose particles expired";
}

// A loop of the frame clock keeps a sleeping scene's frames going; so does an update callback.
TEST_F(WindowIdle, ALoopOrAnUpdateCallbackWakesASleepingScene) {
  eval(std::string(kSprite2D) + "_rezazad2o.openScene(scene);");
  waitUntilAsleep();
  eval("var loops = 0; var loop = setLoop(function () { loops++; });");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return number("loops") >= 10; }, 10000ms)) << "the loop never ran";
  eval("clearLoop(loop);");
  waitUntilAsleep();
  eval("var updates = 0; function update() { updates++; } _rezazad2o.onUpdate(update);");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return number("updates") >= 10; }, 10000ms)) << "no updates";
  // Thirty frames more, however long a loaded machine takes to run them.
  const uint64_t renders = view2d()->frame().renderCount();
  const double updates = number("updates");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return number("updates") >= updates + 30; }, 60000ms))
      << "the updates stopped";
  EXPECT_EQ(view2d()->frame().renderCount(), renders) << "updates that change nothing render nothing";
  eval("_rezazad2o.offUpdate(update);");
  waitUntilAsleep();
}

// A 2D scene moved at every frame renders every frame, each one presented.
TEST_F(WindowIdle, A2DSceneMovedEveryFrameRendersEveryFrame) {
  eval(std::string(kSprite2D) +
       "var x = 0; _rezazad2o.onUpdate(function () { x = (x + 1) % 200; _rezazad2o.setPosition(still, x, 0); });"
       "_rezazad2o.openScene(scene);");
  Rezazad2OView* view = view2d();
  ASSERT_NE(view, nullptr);
  runFor(300);
  const uint64_t drawn0 = view->frame().drawCount();
  const uint64_t rendered0 = view->frame().renderCount();
  const uint64_t presented0 = window->presentCount();
  // Thirty frames, however long a loaded machine takes to run them.
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return view->frame().drawCount() >= drawn0 + 30; }, 60000ms))
      << "the view's frames stopped";
  const uint64_t drawn = view->frame().drawCount() - drawn0;
  const uint64_t rendered = view->frame().renderCount() - rendered0;
  const uint64_t presented = window->presentCount() - presented0;
  EXPECT_EQ(rendered, drawn) << "every frame rendered";
  EXPECT_LE(rendered, presented) << "every frame rendered was presented";
  EXPECT_GE(rendered + 2, presented) << "and presents come from its frames";
}

}  // namespace
}  // namespace vantrel::testing
