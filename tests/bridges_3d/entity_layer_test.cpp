// The 3D layer's entities on the no-op backend: scene moves with the hierarchy, what
// destruction takes with it, clones and visibility over scene records.

#include "creator3d.h"
#include "entity_access.h"
#include "layer_state.h"

#include <filament/Camera.h>
#include <filament/Scene.h>

#include <gtest/gtest.h>

#include <cstdlib>

namespace creator3d {
namespace {

// Each test sets the backend variable before init() and destroys the engine in TearDown, so no
// test sees another's engine.
class EntityLayer : public ::testing::Test {
 protected:
  void SetUp() override {
    // The final 1 overwrites any backend value already in the environment.
    setenv("VANTREL_3D_BACKEND", "noop", 1);
    init();
    // An assertion in SetUp stops the test before its body runs when no engine came up.
    ASSERT_TRUE(hasEngine());
  }
  void TearDown() override { destroyEngine(); }

  // Indexes layer().scenes by the id directly, so the id must be one returned by createScene.
  static bool drawnBy(SceneId scene, EntityId entity) {
    return layer().scenes[scene]->scene->hasEntity(toEntity(entity));
  }
};

// p0 sits in s0, p1 in s1 and loose in no scene; each reparent should carry both the Filament
// membership and the collider record to the scene of the new parent.
TEST_F(EntityLayer, ReparentingMovesTheChildBetweenScenes) {
  const SceneId s0 = createScene(), s1 = createScene();
  const EntityId p0 = createEntity(), p1 = createEntity(), loose = createEntity(), child = createEntity();
  addEntityToScene(s0, p0);
  addEntityToScene(s1, p1);
  // Records of an entity in no scene live in nullScene, so the collider starts there and must
  // follow the child.
  layer().nullScene.colliders[child] = BoxCollider{};

  setParent(child, p0, false);
  EXPECT_TRUE(drawnBy(s0, child));
  EXPECT_EQ(layer().scenes[s0]->colliders.count(child), 1u) << "records follow into the scene";
  setParent(child, p1, false);
  EXPECT_TRUE(drawnBy(s1, child));
  EXPECT_EQ(layer().scenes[s1]->colliders.count(child), 1u);
  // loose belongs to no scene, so the child's collider returns to nullScene.
  setParent(child, loose, false);
  EXPECT_FALSE(drawnBy(s1, child)) << "under an entity in no scene it leaves its scene";
  EXPECT_EQ(layer().nullScene.colliders.count(child), 1u);
}

// The camera is a child of top and top is in two scenes, so destroying top must reach the child,
// clear records in every scene and in nullScene, detach the camera and drop the hidden mark.
TEST_F(EntityLayer, DestroyTakesRecordsSceneMembershipAndCameras) {
  const SceneId s0 = createScene(), s1 = createScene();
  const EntityId top = createEntity(), camera = createEntity();
  setParent(camera, top, false);
  addEntityToScene(s0, top);
  addEntityToScene(s1, top);
  attachCameraToScene(s0, camera);
  ASSERT_NE(layer().scenes[s0]->camera, nullptr);
  // Records are spread over s0, s1 and nullScene so that each store is checked for clearing.
  layer().scenes[s0]->colliders[camera] = SphereCollider{};
  layer().scenes[s1]->particleSystems[top] = ParticleSystem{};
  layer().nullScene.animations[top] = PlayingAnimation{};
  setVisible(camera, false);

  destroyEntity(top);
  for (const auto& scene : layer().scenes) {
    EXPECT_FALSE(scene->scene->hasEntity(toEntity(top)));
    EXPECT_FALSE(scene->scene->hasEntity(toEntity(camera)));
    EXPECT_TRUE(scene->colliders.empty() && scene->particleSystems.empty() && scene->animations.empty());
  }
  EXPECT_TRUE(layer().nullScene.animations.empty());
  EXPECT_EQ(layer().scenes[s0]->camera, nullptr) << "no scene keeps a destroyed camera";
  // A scene without a camera answers 0 for its field of view.
  EXPECT_EQ(getCameraFov(s0, 0), 0.0f);
  // The hidden set forgot the camera: with nothing hidden any entity is visible at once.
  const EntityId other = createEntity();
  EXPECT_TRUE(isVisible(other));
  // A frame with the scene open still draws nothing and ends.
  openScene(s0);
  createSwapChainHeadless(8, 8);
  if (beginFrame()) render(16);
}

// source reaches s1 only through its parent, and s0 is made first, so the clone must follow the
// parent's scene and not simply take the first scene created.
TEST_F(EntityLayer, CloneJoinsTheFirstSceneHoldingTheSource) {
  const SceneId s0 = createScene(), s1 = createScene();
  const EntityId parent = createEntity(), source = createEntity();
  setParent(source, parent, false);
  addEntityToScene(s1, parent);
  setPosition(source, 1, 2, 3);
  const EntityId clone = cloneEntity(source);
  EXPECT_TRUE(drawnBy(s1, clone));
  EXPECT_FALSE(drawnBy(s0, clone));
  EXPECT_EQ(getParent(clone), parent);
  float m[16];
  getMatrix(clone, m);
  // Elements 12, 13 and 14 are the translation column, so they show the position copied from
  // source.
  EXPECT_EQ(m[12], 1);
  EXPECT_EQ(m[13], 2);
  EXPECT_EQ(m[14], 3);
}

// The tree is root with children emitter and side, and below under emitter; hiding root must hide
// the emitter's particle system and still deactivate the collider under the emitter.
TEST_F(EntityLayer, VisibilitySwitchesCollidersPastUnshownEmitters) {
  const SceneId s0 = createScene();
  const EntityId root = createEntity(), emitter = createEntity(), below = createEntity(), side = createEntity();
  setParent(emitter, root, false);
  setParent(below, emitter, false);
  setParent(side, root, false);
  addEntityToScene(s0, root);
  SceneStruct& scene = *layer().scenes[s0];
  scene.particleSystems[emitter] = ParticleSystem{emitter, true, false};
  scene.colliders[below] = BoxCollider{};
  scene.colliders[side] = BoxCollider{};

  setVisible(root, false);
  EXPECT_FALSE(scene.particleSystems[emitter].visible);
  EXPECT_FALSE(std::get<BoxCollider>(scene.colliders[below]).active) << "an unshown emitter no longer stops the walk";
  EXPECT_FALSE(std::get<BoxCollider>(scene.colliders[side]).active);

  // setVisibleAll switches colliders back on without clearing the hidden set, so side stays
  // reported as hidden.
  setVisibleAll(s0, true);
  EXPECT_TRUE(std::get<BoxCollider>(scene.colliders[side]).active);
  EXPECT_FALSE(isVisible(side)) << "setVisibleAll leaves the hidden set alone";
}

}  // namespace
}  // namespace creator3d
