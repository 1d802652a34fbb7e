// The bridge's callbacks: frame updates, the process-wide event slots and their order in a
// frame, the scene's open and close through the UI store, and what a world's release forgets.
#include "bridge_2d_world.h"

#include "bridges/rezazad2o_handler.h"
#include "ui/creator_ui_store.h"
#include "viewer/frame_2d.h"

#include <gmock/gmock.h>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;

class Bridge2DCallbacks : public Bridge2DWorld {
 protected:
  void SetUp() override {
    Bridge2DWorld::SetUp();
    engine->creatorUI().onOpen2dScene = [this] { hooks.push_back("open"); };
    engine->creatorUI().onClose2dScene = [this] { hooks.push_back("close"); };
  }
  std::vector<std::string> hooks;
};

TEST_F(Bridge2DCallbacks, UpdatesRunInOrderTwiceWhenTwiceAndLeaveWithOneOffUpdate) {
  eval("function twice(dt) { test.report('twice ' + dt); }"
       "_rezazad2o.onUpdate(twice);"
       "_rezazad2o.onUpdate(function (dt) { test.report('other ' + dt);"
       "  _rezazad2o.onUpdate(function () { test.report('late'); }); _rezazad2o.offUpdate(twice); });"
       "_rezazad2o.onUpdate(twice);"
       "_rezazad2o.onUpdate(42); _rezazad2o.onUpdate('twice'); _rezazad2o.onUpdate();");
  EXPECT_EQ(engine->rezazad2oHandler().updateCount(), 3u);
  engine->rezazad2oHandler().runUpdates(0.25);
  // Changes made during a pass count from the next one.
  EXPECT_THAT(takeReports(), ElementsAre("twice 0.25", "other 0.25", "twice 0.25"));
  engine->rezazad2oHandler().runUpdates(0);
  EXPECT_THAT(takeReports(), ElementsAre("other 0", "late"));
}

TEST_F(Bridge2DCallbacks, AFrameRunsUpdatesThenAnimationThenPhysicsEvents) {
  ASSERT_TRUE(c2dGLAvailable());
  Frame2D frame(*engine);
  frame.setDrawableSize(64, 64, 1);
  eval("var scene = _rezazad2o.createScene(); _rezazad2o.openScene(scene);"
       "var e = _rezazad2o.createEntity(); _rezazad2o.addEntityToScene(scene, e);"
       "var clip = _rezazad2o.defineAnimation(e, new Float32Array(8), 1000, true);"
       "_rezazad2o.playAnimation(e, clip);"
       "_rezazad2o.physicsConfigure(0, 0, 1, 4);"
       "var s = _rezazad2o.createEntity(), v = _rezazad2o.createEntity();"
       "var sb = _rezazad2o.physicsCreateBody(s, 0); _rezazad2o.physicsAddBox(sb, 10, 10, 0, 0, 1, 0, 0, true);"
       "var vb = _rezazad2o.physicsCreateBody(v, 2); _rezazad2o.physicsAddBox(vb, 5, 5, 0, 0, 1, 0, 0, false);"
       "var seen = false;"
       "_rezazad2o.onUpdate(function () { test.report('update'); });"
       "_rezazad2o.setOnAnimEvent(function (ev) {"
       "  if (!seen) test.report('anim ' + (ev.entityId === e) + ' ' + (ev.clipId === clip) + ' ' + ev.type); seen = true; });"
       "_rezazad2o.setOnPhysicsEvent(function (a, b, kind) {"
       "  test.report('physics ' + (a === s) + ' ' + (b === v) + ' ' + kind); });");
  ASSERT_TRUE(frame.draw(1000));
  takeReports();
  ASSERT_TRUE(frame.draw(1100));
  const std::vector<std::string> got = takeReports();
  ASSERT_GE(got.size(), 2u);
  EXPECT_EQ(got[0], "update");
  EXPECT_EQ(got[1], "anim true true 0");
  // The sensor saw its visitor in the first frame; from then on only updates and wraps.
  eval("_rezazad2o.physicsSetTransform(vb, 500, 500, 0);");
  frame.draw(1200);
  EXPECT_THAT(takeReports(), ElementsAre("update", "physics true true 3"));
}

TEST_F(Bridge2DCallbacks, NonFunctionsEmptyTheEventSlots) {
  ASSERT_TRUE(c2dGLAvailable());
  Frame2D frame(*engine);
  frame.setDrawableSize(16, 16, 1);
  eval("var e = _rezazad2o.createEntity();"
       "_rezazad2o.playAnimation(e, _rezazad2o.defineAnimation(e, new Float32Array(8), 1000, true));"
       "_rezazad2o.setOnAnimEvent(function () { test.report('anim'); });");
  frame.draw(1000);
  frame.draw(1100);
  EXPECT_FALSE(takeReports().empty());
  eval("_rezazad2o.setOnAnimEvent({});");
  frame.draw(1200);
  EXPECT_TRUE(takeReports().empty());
}

TEST_F(Bridge2DCallbacks, OpenAndCloseGoThroughTheStoresFlagsAndHooks) {
  CreatorUIStore& store = engine->creatorUI();
  store.setRenderPaused(true);
  store.setReadyToRender(true);
  // An id that is no scene still shows the view.
  eval("_rezazad2o.openScene(12345);");
  EXPECT_FALSE(store.renderPaused());
  EXPECT_THAT(hooks, ElementsAre("open"));
  eval("_rezazad2o.closeScene(); _rezazad2o.closeScene();");
  EXPECT_FALSE(store.readyToRender());
  EXPECT_THAT(hooks, ElementsAre("open", "close", "close"));
}

TEST_F(Bridge2DCallbacks, ReleasingTheOpenerClosesTheSceneAnotherWorldsReleaseKeepsIt) {
  // The boot world sets the animation slot and an update, then opens a project.
  engine->run("_rezazad2o.setOnAnimEvent(function () {}); _rezazad2o.onUpdate(function () { test.report('boot'); });"
              "_rezazad2o.setOnPointer(function () {});");
  EXPECT_TRUE(engine->rezazad2oHandler().hasPointerCallback());
  eval(openProjectCall("var scene = _rezazad2o.createScene(); _rezazad2o.openScene(scene);"
                       "_rezazad2o.onUpdate(function () { test.report('project'); });"));
  pump();
  // The boot world went: its update and pointer went with it; the project's scene stays open.
  EXPECT_THAT(hooks, ElementsAre("open"));
  EXPECT_FALSE(engine->rezazad2oHandler().hasPointerCallback());
  engine->rezazad2oHandler().runUpdates(0);
  EXPECT_THAT(takeReports(), ElementsAre("project"));

  engine->creatorUI().setReadyToRender(true);
  engine->openLauncher();
  pump();
  EXPECT_THAT(hooks, ElementsAre("open", "close"));
  EXPECT_FALSE(engine->creatorUI().readyToRender());
  EXPECT_EQ(engine->rezazad2oHandler().updateCount(), 1u);  // the fresh boot world's
  // Engine objects survive their world.
  EXPECT_EQ(text("_rezazad2o.getChildCount(0) + ' ' + (_rezazad2o.createScene() > 1)"), "0 true");
}

}  // namespace
}  // namespace vantrel::testing
