// The `_creator` bridge in two real script worlds on the no-op backend: the scene it opens with
// the store's flags and hooks, the callback slots and what the release of a world takes.

#include "bridges/rovivur_callbacks.h"
#include "creator_worlds.h"
#include "ui/scene_manager.h"

#include <gtest/gtest.h>

#include <string>

namespace vantrel {
namespace {

// Records what the bridge does to the store: each open and close hook bumps a counter, and the
// flag setters write plain fields the tests read back. It starts paused, ready and without
// capture. Its fixed 390 x 844 display is what getDisplaySize returns.
class RecordingSceneManager : public SceneManager {
 public:
  void onOpenScene() override { ++opened; }
  void onCloseScene() override { ++closed; }
  vantrel::ZoduvorIZOdar* onGetGLView() override { return nullptr; }
  float displayWidth() const override { return 390; }
  float displayHeight() const override { return 844; }
  bool renderPaused() const override { return paused; }
  void setRenderPaused(bool value) override { paused = value; }
  bool readyToRender() const override { return ready; }
  void setReadyToRender(bool value) override { ready = value; }
  void setGLCaptureSupport(bool supported) override { capture = supported; }

  int opened = 0;
  int closed = 0;
  bool paused = true;
  bool ready = true;
  bool capture = false;
};

// The fixture supplies two script worlds (first, second), the bridge, this store and run(), all
// shared by the tests below.
class BridgeWorlds : public vantrel::testing::CreatorWorlds<RecordingSceneManager> {};

// The backend variable is set before the device is made so that the no-op backend is chosen. The
// inner block ends the bridge's lifetime, so the check after it shows the engine went with the
// bridge. The session is released before the world itself.
TEST(BridgeLifetime, TheEngineTheScriptsBuiltGoesWithTheBridge) {
  setenv("VANTREL_3D_BACKEND", "noop", 1);
  {
    GraphicsDevice device = GraphicsDevice::systemDefault();
    MediaPlayerManager players;
    RecordingSceneManager store;
    RovivurUZIveruvu bridge{device, players, store};
    // A single world is built by hand here, with the bridge bound as the global `_creator`.
    JSGlobalContextRef world = JSGlobalContextCreate(nullptr);
    JSStringRef name = JSStringCreateWithUTF8CString("_creator");
    JSObjectSetProperty(world, JSContextGetGlobalObject(world), name, bridge.wrap(world), kJSPropertyAttributeNone,
                        nullptr);
    JSStringRelease(name);
    JSStringRef code = JSStringCreateWithUTF8CString(
        "_creator.createEngine(null); const s = _creator.createScene(); _creator.openScene(s);");
    JSEvaluateScript(world, code, nullptr, nullptr, 1, nullptr);
    JSStringRelease(code);
    EXPECT_TRUE(creator3d::hasEngine());
    bridge.releaseSession(world);
    JSGlobalContextRelease(world);
  }
  EXPECT_FALSE(creator3d::hasEngine()) << "the runtime went; its 3D engine must not outlive it";
}

// Capture is set only when the options are an array containing "capture". A bare "capture" string,
// null and undefined all leave it false. Each repeated createEngine call still leaves an engine in
// place.
TEST_F(BridgeWorlds, CreateEngineSetsCaptureSupportFromItsOptions) {
  const struct {
    const char* options;
    bool capture;
  } cases[] = {{"[\"uberarchive\", \"capture\"]", true}, {"null", false}, {"[\"capture\"]", true},
               {"undefined", false}, {"[\"uberarchive\"]", false}, {"\"capture\"", false}};
  for (const auto& c : cases) {
    run(first, std::string("_creator.createEngine(") + c.options + ")");
    EXPECT_EQ(store.capture, c.capture) << c.options;
    EXPECT_TRUE(creator3d::hasEngine());
  }
  EXPECT_EQ(run(first, "JSON.stringify(_creator.getDisplaySize())"), "[390,844]");
}

// Two scenes are created, so id 1 names a real scene. Closing before anything is open must not
// call the close hook. Closing clears the store's ready flag.
TEST_F(BridgeWorlds, OpenAndCloseUseTheStoreFlagsAndHooks) {
  run(first, "_creator.createEngine(null); _creator.createScene(); _creator.createScene()");
  run(first, "_creator.closeScene()");
  EXPECT_EQ(store.closed, 0) << "closing with no open scene changes nothing";
  run(first, "_creator.openScene(1)");
  EXPECT_EQ(store.opened, 1);
  EXPECT_FALSE(store.paused);
  // open starts at 99, so reading 1 shows currentSceneId actually wrote it.
  creator3d::SceneId open = 99;
  ASSERT_TRUE(creator3d::currentSceneId(&open));
  EXPECT_EQ(open, 1u);
  run(first, "_creator.closeScene()");
  EXPECT_EQ(store.closed, 1);
  EXPECT_FALSE(store.ready);
  EXPECT_FALSE(creator3d::currentSceneId(&open));
}

// An id the layer refuses (no such scene, or no 3D engine at all) opens no scene in the layer,
// but the bridge's own steps run as for any id: the host shows its view, and a check that renders
// it finds it empty instead of finding no view. closeScene and the world's release remove it.
TEST_F(BridgeWorlds, RefusedIdsStillUnpauseAndShowTheView) {
  run(first, "_creator.createEngine(null); _creator.createScene(); _creator.createScene()");
  creator3d::SceneId open = 99;
  int opened = 0;
  // Only two scenes exist, so 7 is refused; 0.5, -1 and NaN are not whole ids. paused is reset on
  // each pass so every unpause is caused by that id's open call alone.
  for (const char* id : {"7", "0.5", "-1", "NaN"}) {
    store.paused = true;
    run(first, std::string("_creator.openScene(") + id + ")");
    EXPECT_EQ(store.opened, ++opened) << id;
    EXPECT_FALSE(store.paused) << id;
    EXPECT_FALSE(creator3d::currentSceneId(&open)) << id << ": the layer opened nothing";
  }
  run(first, "_creator.closeScene()");
  EXPECT_EQ(store.closed, 1) << "the view goes with closeScene";
  EXPECT_FALSE(store.ready);
  run(first, "_creator.closeScene()");
  EXPECT_EQ(store.closed, 1) << "closing twice changes nothing";

  // The second world opens a refused id. Releasing the first world then leaves the view, and only
  // releasing the second world, which opened last, calls the close hook.
  run(second, "_creator.openScene(9)");
  bridge.releaseSession(first);
  EXPECT_EQ(store.closed, 1) << "another world's release leaves the view";
  bridge.releaseSession(second);
  EXPECT_EQ(store.closed, 2) << "the opening world's release removes it";

  // A refused id while a scene is open leaves the layer's scene as it is.
  run(first, "_creator.openScene(1); _creator.openScene(42)");
  // Opening the refused id 42 after scene 1 leaves scene 1 open in the layer.
  ASSERT_TRUE(creator3d::currentSceneId(&open));
  EXPECT_EQ(open, 1u);
  run(first, "_creator.closeScene()");
  EXPECT_FALSE(creator3d::currentSceneId(&open));
}

// createEngine from the second world drops the open scene. After the second world opens its own
// scene, releasing the first world no longer closes anything.
TEST_F(BridgeWorlds, CreateEngineForgetsTheOpenSceneAndItsWorld) {
  run(first, "_creator.createEngine(null); _creator.openScene(_creator.createScene())");
  ASSERT_TRUE(bridge.currentSceneId().has_value());
  run(second, "_creator.createEngine(null)");
  EXPECT_FALSE(bridge.currentSceneId().has_value());
  run(second, "_creator.openScene(_creator.createScene())");
  bridge.releaseSession(first);
  EXPECT_TRUE(bridge.currentSceneId().has_value()) << "the first world no longer owns the open scene";
}

// The callback slots are shared by both worlds. Releasing a world empties only the slots that
// world set, and closes the scene only if that world opened it.
TEST_F(BridgeWorlds, ReleaseEmptiesOnlyThatWorldsSlotsAndClosesOnlyItsScene) {
  run(first, "_creator.createEngine(null); var s = _creator.createScene(); _creator.openScene(s);"
             "_creator.setEarlyUpdate(function (dt) {}); _creator.setOnAnimationComplete(function () { return false; });"
             "_creator.traverse(_creator.createEntity(), function () {});");
  run(second, "_creator.setLateUpdate(function (dt) {}); _creator.setOnPhysicsEvent(function () {})");
  CreatorCallbacks& slots = creatorCallbacks();
  ASSERT_TRUE(slots.earlyUpdate && slots.animationComplete && slots.lateUpdate && slots.physicsEvent);
  EXPECT_TRUE(slots.traverse.empty()) << "a walk keeps its function only while it runs";

  bridge.releaseSession(second);
  EXPECT_FALSE(slots.lateUpdate);
  EXPECT_FALSE(slots.physicsEvent);
  EXPECT_TRUE(slots.earlyUpdate && slots.animationComplete);
  EXPECT_TRUE(bridge.currentSceneId().has_value()) << "another world's release leaves the scene open";
  EXPECT_EQ(store.closed, 0);

  bridge.releaseSession(first);
  EXPECT_FALSE(slots.earlyUpdate || slots.animationComplete);
  EXPECT_FALSE(bridge.currentSceneId().has_value());
  EXPECT_EQ(store.closed, 1);
  creator3d::SceneId open = 0;
  EXPECT_FALSE(creator3d::currentSceneId(&open));
  // The layer's entries find empty slots.
  earlyUpdateEntry(0.016f);
  // With every slot empty, the entries still run. animationCompleteEntry then returns true.
  EXPECT_TRUE(animationCompleteEntry(1, 0));
}

// 0.5f and 0.25f are exact in float, so they reach script printed as 0.5 and 0.25.
// animationCompleteEntry returns the function's result: e === 5 is true for 5 and false for 6. The
// -1 reaches script unchanged.
TEST_F(BridgeWorlds, EntriesCallTheSlotFunctionsWithNumbers) {
  run(first, "var got = []; _creator.setEarlyUpdate(function (dt) { got.push('e' + dt); });"
             "_creator.setLateUpdate(function (dt) { got.push('l' + dt); });"
             "_creator.setOnAnimationComplete(function (e, a) { got.push('a' + e + ',' + a); return e === 5; });"
             "_creator.setOnPhysicsEvent(function (a, b, k) { got.push('p' + a + ',' + b + ',' + k); });");
  earlyUpdateEntry(0.5f);
  lateUpdateEntry(0.25f);
  EXPECT_TRUE(animationCompleteEntry(5, 2));
  EXPECT_FALSE(animationCompleteEntry(6, 3));
  physicsEventEntry(1, 2, -1);
  EXPECT_EQ(run(first, "got.join(' ')"), "e0.5 l0.25 a5,2 a6,3 p1,2,-1");
  // A value that is not a function stays in its slot and is not called.
  run(first, "_creator.setEarlyUpdate(42)");
  // got.length staying at 5 shows that neither the number nor the function it replaced was called.
  earlyUpdateEntry(1);
  EXPECT_EQ(run(first, "got.length"), "5");
}

}  // namespace
}  // namespace vantrel
