// The animation record rules with exact frame times, straight on the layer: restarts, pause,
// looping and the restart past twice the duration, completion answers, time-set frames, and
// records in the scene-less record or in scenes that are not open.
#include "glb_layer.h"

#include "glb/glb_state.h"

#include <vector>

namespace creator3d::test {
namespace {

using GlbRecords = GlbLayer;

struct Completion {
  EntityId entity;
  uint16_t animation;
};

std::vector<Completion>& completions() {
  static std::vector<Completion> calls;
  return calls;
}
bool completionAnswer = true;
bool recordCompletion(EntityId entity, uint16_t animation) {
  completions().push_back({entity, animation});
  return completionAnswer;
}

PlayingAnimation* recordOf(SceneStruct& scene, EntityId root) {
  auto found = scene.animations.find(root);
  return found == scene.animations.end() ? nullptr : &found->second;
}

TEST_F(GlbRecords, AdvanceWrapAndRestartRules) {
  // (time before, speed, dt) -> time after; a 1 s animation, completion answering true.
  struct Case {
    float time, speed, dt, after;
    bool completed;
  } cases[] = {
      {0.0f, 1, 0.05f, 0.05f, false},
      {0.95f, 2, 0.05f, 0.05f, true},   // 1.05 >= 1: continues at 0.05
      {0.5f, 100, 0.05f, 0.0f, true},   // 5.5 > 2: restarts at 0
      {0.5f, 6, 0.25f, 1.0f, true},     // exactly 2: 2 - 1
      {0.5f, -1, 0.05f, 0.45f, false},  // backwards
      {0.5f, 0, 0.05f, 0.5f, false},
  };
  const EntityId root = load({.animations = {{"Walk", 1}}});
  addEntityToScene(scene, root);
  setAnimationCompleteFunc(&recordCompletion);
  completionAnswer = true;
  for (const Case& c : cases) {
    completions().clear();
    setAnimation(root, true, 0, c.speed);
    setAnimationTime(root, 0, c.time);
    applyGlbAnimations(c.dt);  // the time-set frame only clears the bit
    EXPECT_FLOAT_EQ(getAnimationTime(root), c.time);
    applyGlbAnimations(c.dt);
    EXPECT_NEAR(getAnimationTime(root), c.after, 1e-5) << c.time << " x" << c.speed;
    if (c.after < 1) {
      EXPECT_NEAR(poseX(root), c.after, 1e-5);
    }
    EXPECT_EQ(completions().size(), c.completed ? 1u : 0u);
    if (c.completed) {
      EXPECT_EQ(completions()[0].entity, root);
      EXPECT_EQ(completions()[0].animation, 0);
    }
  }
}

TEST_F(GlbRecords, StartPauseResumeAndSwitch) {
  const EntityId root = load({.animations = {{"Walk", 1}, {"Wave", 0.5f}}});
  addEntityToScene(scene, root);
  SceneStruct& holder = *layer().scenes[scene];
  setAnimation(root, false, 0, 1);
  EXPECT_EQ(recordOf(holder, root), nullptr) << "pausing without a record does nothing";
  setAnimation(root, true, 0, 1);
  ASSERT_NE(recordOf(holder, root), nullptr);
  EXPECT_EQ(recordOf(holder, root)->flags, 0);
  applyGlbAnimations(0.25f);
  setAnimation(root, true, 0, 1);  // running: carries on
  applyGlbAnimations(0.25f);
  EXPECT_FLOAT_EQ(getAnimationTime(root), 0.5f);
  setAnimation(root, false, 0, 3);  // pause keeps the time, takes the speed
  applyGlbAnimations(0.25f);
  EXPECT_FLOAT_EQ(getAnimationTime(root), 0.5f);
  EXPECT_EQ(recordOf(holder, root)->speed, 3);
  setAnimation(root, true, 0, 1);
  applyGlbAnimations(0.25f);
  EXPECT_FLOAT_EQ(getAnimationTime(root), 0.75f);
  // A switch starts the other animation at 0 with a time-set frame.
  setAnimation(root, true, 1, 1);
  EXPECT_EQ(recordOf(holder, root)->animation, 1);
  EXPECT_EQ(recordOf(holder, root)->flags, kAnimationTimeSet);
  applyGlbAnimations(0.25f);
  EXPECT_FLOAT_EQ(getAnimationTime(root), 0);
  applyGlbAnimations(0.25f);
  EXPECT_FLOAT_EQ(getAnimationTime(root), 0.25f);
  // A start while paused and switched keeps the time-set bit and the pause.
  setAnimation(root, false, 0, 1);
  EXPECT_EQ(recordOf(holder, root)->flags, kAnimationPaused | kAnimationTimeSet);
  // An animation index the model does not have changes nothing.
  setAnimation(root, true, 2, 1);
  setAnimationTime(root, 5, 0.1f);
  EXPECT_EQ(recordOf(holder, root)->animation, 0);
  EXPECT_EQ(recordOf(holder, root)->flags, kAnimationPaused | kAnimationTimeSet);
}

// A playing animation changes the picture at every frame; a paused one does not.
TEST_F(GlbRecords, PlayingAnimationsCountAsPictureChanges) {
  const EntityId root = load({.animations = {{"Walk", 1}}});
  addEntityToScene(scene, root);
  setAnimation(root, true, 0, 1);
  applyGlbAnimations(0.25f);  // the start's time-set frame
  uint64_t before = frameChangeCount();
  applyGlbAnimations(0.25f);
  EXPECT_GT(frameChangeCount(), before) << "playing";
  setAnimation(root, false, 0, 1);
  applyGlbAnimations(0.25f);
  before = frameChangeCount();
  applyGlbAnimations(0.25f);
  EXPECT_EQ(frameChangeCount(), before) << "paused";
}

TEST_F(GlbRecords, CompletionAnswersAndChangesFromInside) {
  const EntityId root = load({.animations = {{"Walk", 1}}});
  addEntityToScene(scene, root);
  setAnimationCompleteFunc(&recordCompletion);
  // False: the record goes, the pose stays as last applied.
  completionAnswer = false;
  setAnimation(root, true, 0, 1);
  applyGlbAnimations(0.05f);
  applyGlbAnimations(0.9f);
  applyGlbAnimations(0.1f);
  EXPECT_TRUE(layer().scenes[scene]->animations.empty());
  EXPECT_NEAR(poseX(root), 0.95f, 1e-5);
  EXPECT_EQ(getAnimationTime(root), 0);
  // A completion that sets the time: no wrap, the set pose shows.
  static EntityId target = 0;
  target = root;
  setAnimationCompleteFunc([](EntityId entity, uint16_t animation) {
    setAnimationTime(target, animation, 0.3f);
    return entity == target;
  });
  setAnimation(root, true, 0, 1);
  applyGlbAnimations(1.5f);
  EXPECT_FLOAT_EQ(getAnimationTime(root), 0.3f);
  EXPECT_FLOAT_EQ(poseX(root), 0.3f);
  applyGlbAnimations(0.1f);  // the time-set frame
  EXPECT_FLOAT_EQ(getAnimationTime(root), 0.3f);
  // With no function animations loop.
  setAnimationCompleteFunc(nullptr);
  for (int i = 0; i < 100; ++i) applyGlbAnimations(0.05f);
  EXPECT_NEAR(getAnimationTime(root), 0.3f, 1e-4);
}

TEST_F(GlbRecords, CompletionMayDestroyRootsAndTearTheEngineDown) {
  std::vector<EntityId> roots;
  for (int i = 0; i < 4; ++i) {
    roots.push_back(load({.animations = {{"Walk", 1}}}));
    addEntityToScene(scene, roots.back());
    setAnimation(roots.back(), true, 0, 1);
  }
  static std::vector<EntityId>* all = nullptr;
  all = &roots;
  completions().clear();
  setAnimationCompleteFunc([](EntityId entity, uint16_t animation) {
    completions().push_back({entity, animation});
    for (EntityId root : *all) destroyEntity(root);
    return true;
  });
  applyGlbAnimations(2);
  EXPECT_EQ(completions().size(), 1u);
  EXPECT_TRUE(layer().scenes[scene]->animations.empty());
  // A completion that builds a new engine ends the walk.
  const EntityId root = load({.animations = {{"Walk", 1}}});
  const EntityId second = load({.animations = {{"Walk", 1}}});
  addEntityToScene(scene, root);
  addEntityToScene(scene, second);
  setAnimation(root, true, 0, 1);
  setAnimation(second, true, 0, 1);
  completions().clear();
  setAnimationCompleteFunc([](EntityId entity, uint16_t animation) {
    completions().push_back({entity, animation});
    init();
    return true;
  });
  applyGlbAnimations(2);
  EXPECT_EQ(completions().size(), 1u);
  EXPECT_FALSE(hasGlbSupport());
}

TEST_F(GlbRecords, RecordsLiveInTheScenesOfTheirRoots) {
  const EntityId root = load({.animations = {{"Walk", 1}}});
  // In no scene: the record is in the scene-less record and holds still.
  setAnimation(root, true, 0, 1);
  ASSERT_NE(recordOf(layer().nullScene, root), nullptr);
  applyGlbAnimations(0.25f);
  EXPECT_EQ(recordOf(layer().nullScene, root)->time, 0);
  EXPECT_EQ(getAnimationTime(root), 0);
  // It moves with its root into a scene that is not open: still nothing.
  const SceneId other = createScene();
  addEntityToScene(other, root);
  ASSERT_NE(recordOf(*layer().scenes[other], root), nullptr);
  applyGlbAnimations(0.25f);
  EXPECT_EQ(getAnimationTime(root), 0);
  // Into the open scene: it plays.
  addEntityToScene(scene, root);
  applyGlbAnimations(0.25f);
  EXPECT_FLOAT_EQ(getAnimationTime(root), 0.25f);
  // Time set in every scene of the table holding a record.
  setAnimationTime(root, 0, 0.6f);
  EXPECT_FLOAT_EQ(recordOf(*layer().scenes[scene], root)->time, 0.6f);
  EXPECT_FLOAT_EQ(poseX(root), 0.6f);
  // Clones get their own animator.
  const EntityId clone = cloneGlb(root);
  addEntityToScene(scene, clone);
  setAnimation(clone, true, 0, 1);
  applyGlbAnimations(0.1f);
  applyGlbAnimations(0.1f);
  EXPECT_NE(recordOf(*layer().scenes[scene], clone)->animator, recordOf(*layer().scenes[scene], root)->animator);
  EXPECT_NEAR(poseX(clone), 0.2f, 1e-5);
  EXPECT_NEAR(poseX(root), 0.7f, 1e-5);
}

}  // namespace
}  // namespace creator3d::test
