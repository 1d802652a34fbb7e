// What changes a 2D frame: every call that changes the tables moves the change count, reads do
// not; a frame's physics and animation move it only when they move something; and time moves
// the scene while a body is awake, a clip of the open scene plays or events wait.
#include <functional>
#include <string>

#include "animation_steps.h"
#include "physics_fixture.h"
#include "renderer.h"

using namespace engine2d;

namespace {

class ChangeCount : public Physics {
 protected:
  void SetUp() override {
    Physics::SetUp();
    c2dInitGL();
    resetRendererFrameState();
  }
  void TearDown() override {
    resetRendererFrameState();
    Physics::TearDown();
  }
};

// One whole frame, as the frame driver runs it (no GL: every step but the pass).
void renderFrame(double& nowMs) {
  nowMs += 1000.0 / 60.0;
  c2dRender(nowMs);
}

TEST_F(ChangeCount, CallsThatChangeTheTablesCountAndReadsDoNot) {
  const Scene2DId scene = c2dCreateScene();
  const Entity2DId e = c2dCreateEntity();
  const Texture2DId texture = makeTexture(8, 8);
  c2dPhysicsConfigure(0, 0, 1, 4);
  const Body2DId body = c2dPhysicsCreateBody(c2dCreateEntity(), C2D_BODY_DYNAMIC);
  struct Case {
    const char* name;
    std::function<void()> call;
    bool changes;
  };
  float out[7];
  const Case cases[] = {
      {"setPosition", [&] { c2dSetPosition(e, 1, 2); }, true},
      {"setSpriteColor", [&] { c2dSetSpriteColor(e, 1, 0, 0); }, true},
      {"setSprite", [&] { c2dSetSprite(e, texture); }, true},
      {"addEntityToScene", [&] { c2dAddEntityToScene(scene, e); }, true},
      {"cameraSetZoom", [&] { c2dCameraSetZoom(scene, 2); }, true},
      {"openScene", [&] { c2dOpenScene(scene); }, true},
      {"setClearColor", [&] { c2dSetClearColor(0, 1, 0, 1); }, true},
      {"setViewport", [&] { c2dSetViewport(10, 10); }, true},
      {"destroyTexture", [&] { c2dDestroyTexture(texture); }, true},
      {"applyImpulse", [&] { c2dPhysicsApplyLinearImpulse(body, 1, 0); }, true},
      {"setPosition of no entity", [&] { c2dSetPosition(999, 1, 2); }, true},
      {"getPosition", [&] { c2dGetPosition(e, out); }, false},
      {"getWorldMatrix", [&] { c2dGetWorldMatrix(e, out); }, false},
      {"cameraScreenToWorld", [&] { c2dCameraScreenToWorld(scene, out, 1, 1); }, false},
      {"pickSprite", [&] { c2dPickSprite(scene, 0, 0); }, false},
      {"physicsGetLinearVelocity", [&] { c2dPhysicsGetLinearVelocity(body, out); }, false},
      {"getAnimationFrame", [&] { c2dGetAnimationFrame(e); }, false},
  };
  for (const Case& c : cases) {
    const uint64_t before = c2dChangeCount();
    c.call();
    EXPECT_EQ(c2dChangeCount() != before, c.changes) << c.name;
  }
}

TEST_F(ChangeCount, ABodyMovesTheCountUntilItSleepsAndAnImpulseWakesIt) {
  c2dPhysicsConfigure(0, -980, 100, 4);
  const auto [floor, floorBody] = bodyAt(0, -100, C2D_BODY_STATIC);
  c2dPhysicsAddBox(floorBody, 500, 10, 0, 0, 1, 0.6f, 0, false);
  const auto [box, boxBody] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddBox(boxBody, 20, 20, 0, 0, 1, 0.6f, 0, false);
  EXPECT_TRUE(c2dAdvancesWithTime()) << "a new body is awake";

  double now = 1000;
  uint64_t before = c2dChangeCount();
  for (int i = 0; i < 4; ++i) renderFrame(now);
  EXPECT_NE(c2dChangeCount(), before) << "the falling box moved";
  int frames = 0;
  while (c2dAdvancesWithTime() && frames < 600) {
    renderFrame(now);
    ++frames;
  }
  ASSERT_FALSE(c2dAdvancesWithTime()) << "the box never came to rest";
  before = c2dChangeCount();
  for (int i = 0; i < 10; ++i) renderFrame(now);
  EXPECT_EQ(c2dChangeCount(), before) << "a box at rest changes nothing";
  EXPECT_EQ(c2dDrawnChangeCount(), before);

  c2dPhysicsApplyLinearImpulse(boxBody, 0, 5000);
  EXPECT_TRUE(c2dAdvancesWithTime()) << "the impulse woke the box";
}

TEST_F(ChangeCount, APlayingClipAdvancesAndMovesTheCountOnlyWhenItsFrameChanges) {
  const Scene2DId scene = c2dCreateScene();
  c2dOpenScene(scene);
  const Entity2DId e = c2dCreateEntity();
  c2dAddEntityToScene(scene, e);
  const float frames[8] = {0, 0, 0.5f, 1, 0.5f, 0, 1, 1};
  const int32_t clip = c2dDefineAnimation(e, frames, 2, 10, true, 8);
  EXPECT_FALSE(c2dAdvancesWithTime());
  c2dPlayAnimation(e, clip);
  EXPECT_TRUE(c2dAdvancesWithTime());

  const uint64_t before = c2dChangeCount();
  advanceAnimations(0.01f);  // still the first frame
  EXPECT_EQ(c2dChangeCount(), before);
  advanceAnimations(0.1f);  // the second frame
  EXPECT_NE(c2dChangeCount(), before);

  c2dSetAnimationSpeed(e, 0);
  EXPECT_FALSE(c2dAdvancesWithTime()) << "a clip at speed 0 stands still";
  c2dSetAnimationSpeed(e, 1);
  c2dStopAnimation(e);
  EXPECT_FALSE(c2dAdvancesWithTime());
  flushAnimationEvents();
}

// Only clips of what the open scene shows keep frames going: a clip on an entity of another
// scene, or of none, still advances with the frames that run, but needs none of its own. Whether
// time moves the world is kept as state and follows every change that bears on it.
TEST_F(ChangeCount, OnlyClipsOfTheOpenSceneAdvanceWithTime) {
  const Scene2DId shown = c2dCreateScene();
  const Scene2DId other = c2dCreateScene();
  const float frames[8] = {0, 0, 0.5f, 1, 0.5f, 0, 1, 1};
  const Entity2DId e = c2dCreateEntity();
  const int32_t clip = c2dDefineAnimation(e, frames, 2, 10, true, 8);
  c2dPlayAnimation(e, clip);
  struct Step {
    const char* name;
    std::function<void()> change;
    bool advances;
  };
  const Step steps[] = {
      {"a clip on an entity of no scene, none open", [] {}, false},
      {"a scene opened without it", [&] { c2dOpenScene(shown); }, false},
      {"the entity added to another scene", [&] { c2dAddEntityToScene(other, e); }, false},
      {"the entity added to the open scene", [&] { c2dAddEntityToScene(shown, e); }, true},
      {"the scene closed", [] { c2dCloseScene(); }, false},
      {"the other scene opened", [&] { c2dOpenScene(other); }, true},
      {"the entity taken out of it", [&] { c2dRemoveEntityFromScene(other, e); }, false},
      {"the first scene opened again", [&] { c2dOpenScene(shown); }, true},
      {"the clip stopped", [&] { c2dStopAnimation(e); }, false},
      {"the clip played again", [&] { c2dPlayAnimation(e, clip); }, true},
      {"the entity destroyed", [&] { c2dDestroyEntity(e); }, false},
  };
  double now = 1000;
  for (const Step& step : steps) {
    step.change();
    EXPECT_EQ(c2dAdvancesWithTime(), step.advances) << step.name;
    // Asked again after a frame, whatever that frame advanced.
    renderFrame(now);
    EXPECT_EQ(c2dAdvancesWithTime(), step.advances) << step.name << ", after a frame";
  }
}

// A one-shot clip played backwards ends on its first frame: time no longer moves the scene.
TEST_F(ChangeCount, AClipPlayedBackwardsEndsAndStopsAdvancing) {
  const Scene2DId scene = c2dCreateScene();
  c2dOpenScene(scene);
  const Entity2DId e = c2dCreateEntity();
  c2dAddEntityToScene(scene, e);
  const float frames[8] = {0, 0, 0.5f, 1, 0.5f, 0, 1, 1};
  c2dPlayAnimation(e, c2dDefineAnimation(e, frames, 2, 10, false, 8));
  c2dSetAnimationSpeed(e, -1);
  ASSERT_TRUE(c2dAdvancesWithTime());
  double now = 1000;
  int frameCount = 0;
  while (c2dAdvancesWithTime() && frameCount < 100) {
    renderFrame(now);
    ++frameCount;
  }
  EXPECT_FALSE(c2dAdvancesWithTime()) << "the clip never ended";
  EXPECT_EQ(c2dGetAnimationFrame(e), 0);
}

TEST_F(ChangeCount, AFrameDrawsTheCountBeforeItsEventsAndMeasuresFromTheTimeItIsGiven) {
  double now = 1000;
  renderFrame(now);
  const Entity2DId e = c2dCreateEntity();
  c2dSetAnimEventCallback([](int32_t entity, int32_t, int32_t) { c2dSetPosition(entity, 5, 5); });
  const float frames[4] = {0, 0, 1, 1};
  c2dPlayAnimation(e, c2dDefineAnimation(e, frames, 1, 100, false, 4));
  renderFrame(now);  // the clip ends: its event moves the entity after the pass
  EXPECT_NE(c2dDrawnChangeCount(), c2dChangeCount()) << "the event's change is for the next frame";
  c2dSetAnimEventCallback(nullptr);

  c2dSetPreviousFrameTime(0);
  EXPECT_EQ(g_renderer.previousMs, 0);
  c2dSetPreviousFrameTime(now);
  EXPECT_EQ(g_renderer.previousMs, now);
}

}  // namespace
