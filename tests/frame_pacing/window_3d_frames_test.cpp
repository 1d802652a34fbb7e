// The 3D view at the window's ticks over the real 3D layer: the update runs at every tick while
// something moves with time, the render only when the picture may have changed and someone could
// see it.
#include "window_fixture.h"

#include "platform/image/decode_rgba.h"
#include "services/buffers.h"
#include "services/resources/vantrel_resources.h"
#include "test_resources.h"

#include <SDL.h>

#include <chrono>
#include <cstdint>
#include <string>

namespace vantrel::testing {
namespace {

using namespace std::chrono_literals;
namespace pv = platform::view;

// A red square in front of the camera on a blue sky, its material in `red`.
constexpr const char* kScene =
    "var c = _creator; c.createEngine(['capture']);"
    "var scene = c.createScene(); c.attachCameraToAR(scene, c.createEntity());"
    "c.setCameraProjection(scene, 90, 0.1, 100); c.setSkybox(scene, 0x336699);"
    "var red = c.createMaterial(_creatorUtils.fetchLocal('test_unlit.filamat'));"
    "c.setUniformRgb(red, 'baseColor', 0xff0000);"
    "var square = c.createEntity();"
    "c.setMesh(square, red, new Float32Array([-0.5, -0.5, 0, 0.5, -0.5, 0, 0.5, 0.5, 0, -0.5, 0.5, 0]),"
    "          new Float32Array([0, 0, 1, 0, 0, 1, 0, 0, 1, 0, 0, 1]), new Uint16Array([0, 1, 2, 0, 2, 3]),"
    "          new Float32Array(8), 0);"
    "c.setPosition(square, 0, 0, -1); c.addEntityToScene(scene, square);"
    "c.openScene(scene);";

class Window3DFrames : public WindowPacing {
 protected:
  void SetUp() override {
    WindowPacing::SetUp();
    if (HasFatalFailure()) return;
    VantrelResources::registerFolder(testResourceFolder());
    ASSERT_TRUE(VantrelResources::localAsset("test_unlit.filamat")) << "the square's material";
    eval(kScene);
    if (!creator3d::hasEngine()) GTEST_SKIP() << "no 3D engine on this display";
    ASSERT_NE(view3d(), nullptr);
    ASSERT_TRUE(view3d()->ownsClock());
    // The first frames render and land.
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return view3d()->renderCount() > 0; }, 20000ms));
    runFor(300);
  }
  void TearDown() override {
    eval("if (typeof c !== 'undefined') c.closeScene();");
    WindowPacing::TearDown();
    VantrelResources::resetRegistrations();
  }
  void waitForMarks(size_t count) {
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return marks.size() >= count; }, 30000ms)) << "no marks";
  }
  // Counts frames rather than time: a loaded machine runs far fewer of them a second.
  static constexpr std::uint64_t kFrames = 30;
  void waitForFrames(const Mark& from, std::uint64_t frames) {
    ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return view3d()->updateCount() >= from.updates3d + frames; },
                                            60000ms))
        << "the view's frames stopped";
  }
};

// The first frames of a new engine wait for its driver thread to build their shaders (hundreds of
// milliseconds on software GL): the frame that renders returns with its picture still on its way
// (pictures land only when a later tick lets the engine hand them over, however fast the driver),
// the window's ticks go on meanwhile, each landing only what the driver has finished, and the
// picture shows once it is done.
TEST_F(WindowPacing, TheWindowTicksOnWhileTheFirst3DPictureIsBuilt) {
  VantrelResources::registerFolder(testResourceFolder());
  ASSERT_TRUE(VantrelResources::localAsset("test_unlit.filamat")) << "the square's material";
  eval(kScene);
  if (!creator3d::hasEngine()) GTEST_SKIP() << "no 3D engine on this display";
  ZoduvorIZOdar* view = view3d();
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return view->renderCount() > 0; }, 20000ms));
  ASSERT_GT(view->pendingReadBacks(), 0) << "the tick that rendered waited for the driver to finish its picture";
  const uint64_t ticks = view->tickCount();
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return view->pendingReadBacks() == 0; }, 30000ms))
      << "the first picture never landed";
  EXPECT_GT(view->tickCount(), ticks) << "the picture landed without a tick after the one that rendered";
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return window->lastFrame().pixel(320, 240) == pv::Image::Pixel{255, 0, 0, 255}; },
                                          10000ms))
      << "the square never showed";
  eval("c.closeScene();");
  VantrelResources::resetRegistrations();
}

// Nothing moves: the view renders once after each change, not 60 times a second, and between
// changes its frames stop.
TEST_F(Window3DFrames, AMaterialChangedOnceASecondRendersOncePerChange) {
  eval("var colours = [0x00ff00, 0x0000ff, 0xffff00], n = 0; test.mark();"
       "var timer = setInterval(function () {"
       "  c.setUniformRgb(red, 'baseColor', colours[n++]);"
       "  if (n === colours.length) { clearInterval(timer); setTimeout(function () { test.mark(); }, 1000); }"
       "}, 1000);");
  waitForMarks(2);
  const Mark& from = marks[0];
  const Mark& to = marks[1];
  EXPECT_EQ(to.renders3d - from.renders3d, 3u) << "one render per change";
  // Each change: the frame that renders, then the one that lands its picture.
  EXPECT_LE(to.updates3d - from.updates3d, 3u * 3) << "the frames stop between changes";
  EXPECT_EQ(to.skips3d - from.skips3d, to.updates3d - from.updates3d - 3) << "every other frame skipped its render";
}

// A scene moved at every frame renders every frame.
TEST_F(Window3DFrames, ASceneMovedEveryFrameRendersEveryFrame) {
  eval("var x = 0; c.setEarlyUpdate(function () { x += 0.001; c.setPosition(square, x, 0, -1); });");
  const Mark from = mark();
  // Thirty renders in a row, none skipped as unchanged (a loaded renderer may still drop a tick
  // while its last frame is drawn).
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return view3d()->renderCount() >= from.renders3d + kFrames; },
                                          60000ms))
      << "the view stopped rendering";
  EXPECT_EQ(mark().skips3d, from.skips3d) << "no frame skipped its render";
}

// An opaque screen over the whole view: no renders while its update callbacks go on; a capture
// still renders, and answers the picture as it is now; the first frame after the screen goes
// renders again.
TEST_F(Window3DFrames, ACoveredSceneRendersNothingButItsCaptures) {
  eval("var frames = 0, x = 0;"
       "c.setEarlyUpdate(function () { frames++; x += 0.001; c.setPosition(square, x, 0, -1); });"
       "_creatorUI.openScreen({type: 'screen', _style: {width: '100%', height: '100%', backgroundColor: '#ffffff'}});");
  runFor(300);
  eval("var frames0 = frames;");
  const Mark from = mark();
  ASSERT_NO_FATAL_FAILURE(waitForFrames(from, kFrames));  // the update callbacks go on
  const Mark to = mark();
  EXPECT_EQ(to.renders3d, from.renders3d) << "covered: nothing rendered";
  EXPECT_EQ(number("frames - frames0"), static_cast<double>(to.updates3d - from.updates3d));

  eval("var captured = -1; c.captureImage(scene, function (id) { captured = id; }, function () { captured = -2; });");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return number("captured") != -1; }, 20000ms));
  const auto png = Buffers::get(static_cast<int64_t>(number("captured")));
  ASSERT_TRUE(png) << "the capture failed";
  const auto picture = platform::image::decodeRGBA(*png);
  ASSERT_TRUE(picture);
  const uint8_t* corner = picture->pixels.get();  // the sky, top left
  EXPECT_EQ((uint32_t{corner[0]} << 16) | (uint32_t{corner[1]} << 8) | corner[2], 0x336699u);
  const uint8_t* centre = picture->pixels.get() + (size_t(picture->height / 2) * picture->width + picture->width / 2) * 4;
  EXPECT_EQ((uint32_t{centre[0]} << 16) | (uint32_t{centre[1]} << 8) | centre[2], 0xff0000u) << "the square";

  const uint64_t rendered = view3d()->renderCount();
  eval("_creatorUI.closeScreen();");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return view3d()->renderCount() > rendered; }, 5000ms))
      << "shown again, the view renders";
}

// A minimised window shows nothing: the scene updates without renders until it is restored.
TEST_F(Window3DFrames, AMinimisedWindowRendersNothing) {
  eval("var x = 0; c.setEarlyUpdate(function () { x += 0.001; c.setPosition(square, x, 0, -1); });");
  const auto windowEvent = [&](Uint8 what) {
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.windowID = window->sdlWindowId();
    e.window.event = what;
    SDL_PushEvent(&e);
  };
  windowEvent(SDL_WINDOWEVENT_MINIMIZED);
  runFor(300);
  ASSERT_FALSE(window->isShown());
  const Mark from = mark();
  ASSERT_NO_FATAL_FAILURE(waitForFrames(from, kFrames));  // the update goes on
  const Mark to = mark();
  EXPECT_EQ(to.renders3d, from.renders3d) << "minimised: nothing rendered";
  windowEvent(SDL_WINDOWEVENT_RESTORED);
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return view3d()->renderCount() > to.renders3d; }, 5000ms))
      << "restored, the view renders";
}

}  // namespace
}  // namespace vantrel::testing
