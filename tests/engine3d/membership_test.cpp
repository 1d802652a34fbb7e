// Scene membership: subtrees go with their root, records follow the entity between scenes.
#include "layer_fixture.h"

#include <filament/Scene.h>

namespace creator3d::test {
namespace {

// Reads the layer's per-entity tables directly, and asks Filament's scene which entities it draws.
class Membership : public NoopLayer {
 protected:
  // Tells whether Filament's scene for this id draws the entity. This is separate from which
  // record holds the entity's animations.
  bool drawnBy(SceneId scene, EntityId entity) { return sceneAt(scene)->scene->hasEntity(toEntity(entity)); }
  // Puts one animation, one particle system and one sphere collider for the entity into the given
  // record. The animation time and the collider radius get the same value, so a later check can
  // tell whose copy survived.
  void giveRecords(SceneStruct& scene, EntityId entity, float time) {
    PlayingAnimation animation{entity};
    animation.time = time;
    scene.animations[entity] = animation;
    scene.particleSystems[entity] = ParticleSystem{entity};
    scene.colliders[entity] = SphereCollider{{0, 0, 0}, time, true};
  }
};

// Root has a child, a grandchild under the child and a sibling under root. Adding only root must
// draw all four, and getScene of the deepest one must report the scene.
TEST_F(Membership, AnEntityCarriesItsWholeSubtreeInAndOut) {
  const SceneId scene = createScene();
  const EntityId root = makeEntity();
  const EntityId child = makeEntity(root);
  const EntityId grandchild = makeEntity(child);
  const EntityId sibling = makeEntity(root);
  addEntityToScene(scene, root);
  for (EntityId e : {root, child, grandchild, sibling}) EXPECT_TRUE(drawnBy(scene, e)) << e;
  EXPECT_EQ(&getScene(grandchild), sceneAt(scene));
  removeEntityFromScene(scene, root);
  for (EntityId e : {root, child, grandchild, sibling}) EXPECT_FALSE(drawnBy(scene, e)) << e;
  // After removal the entity belongs to the layer's nullScene, the scene-less record.
  EXPECT_EQ(&getScene(root), &layer().nullScene);
}

TEST_F(Membership, RecordsMoveWithTheEntityAndComeBack) {
  const SceneId a = createScene();
  const SceneId b = createScene();
  const EntityId entity = makeEntity();
  // The records sit in nullScene before the entity joins any scene, so the first add has to move
  // them out of it.
  giveRecords(layer().nullScene, entity, 1.5f);
  addEntityToScene(a, entity);
  EXPECT_TRUE(layer().nullScene.animations.empty());
  ASSERT_EQ(sceneAt(a)->animations.count(entity), 1u);
  EXPECT_EQ(sceneAt(a)->particleSystems.count(entity), 1u);
  EXPECT_EQ(sceneAt(a)->colliders.count(entity), 1u);

  addEntityToScene(b, entity);  // still drawn by a, but its records and getScene are b's
  EXPECT_TRUE(drawnBy(a, entity));
  EXPECT_TRUE(drawnBy(b, entity));
  EXPECT_EQ(&getScene(entity), sceneAt(b));
  EXPECT_TRUE(sceneAt(a)->animations.empty());
  // The time 1.5 set at the start shows the same record travelled from a to b.
  EXPECT_FLOAT_EQ(sceneAt(b)->animations.at(entity).time, 1.5f);

  addEntityToScene(b, entity);  // already there: nothing happens
  EXPECT_EQ(sceneAt(b)->animations.size(), 1u);

  removeEntityFromScene(a, entity);  // the scene argument does not matter: b holds it
  EXPECT_FALSE(drawnBy(b, entity));
  EXPECT_TRUE(drawnBy(a, entity));   // a still draws it, so a holds it now...
  EXPECT_EQ(&getScene(entity), sceneAt(a));
  EXPECT_EQ(layer().nullScene.animations.count(entity), 1u);  // ...and the records went to the scene-less record
  removeEntityFromScene(a, entity);
  EXPECT_EQ(&getScene(entity), &layer().nullScene);
  removeEntityFromScene(a, entity);  // held by no scene: nothing happens
  EXPECT_EQ(layer().nullScene.animations.count(entity), 1u);

  // Re-adding brings the records back out of nullScene, so they survive a trip out of every scene.
  addEntityToScene(b, entity);
  EXPECT_FLOAT_EQ(sceneAt(b)->animations.at(entity).time, 1.5f);
  EXPECT_TRUE(layer().nullScene.animations.empty());
}

// Both records hold entries for the entity. move_elements keeps the target's (time and radius 2)
// and drops the source's, leaving a empty.
TEST_F(Membership, ARecordTheTargetAlreadyHoldsWins) {
  const SceneId a = createScene();
  const SceneId b = createScene();
  const EntityId entity = makeEntity();
  addEntityToScene(a, entity);
  giveRecords(*sceneAt(a), entity, 1);
  giveRecords(*sceneAt(b), entity, 2);
  // Called directly rather than through addEntityToScene, so only the record move is exercised.
  move_elements(entity, *sceneAt(a), *sceneAt(b));
  EXPECT_TRUE(sceneAt(a)->animations.empty());
  EXPECT_TRUE(sceneAt(a)->colliders.empty());
  EXPECT_FLOAT_EQ(sceneAt(b)->animations.at(entity).time, 2);
  EXPECT_FLOAT_EQ(std::get<SphereCollider>(sceneAt(b)->colliders.at(entity)).radius, 2);
}

// The child is drawn along with root, but its records stay in nullScene; only root's own entries
// move.
TEST_F(Membership, OnlyTheEntitysOwnRecordsMove) {
  const SceneId scene = createScene();
  const EntityId root = makeEntity();
  const EntityId child = makeEntity(root);
  giveRecords(layer().nullScene, root, 1);
  giveRecords(layer().nullScene, child, 2);
  addEntityToScene(scene, root);
  EXPECT_EQ(sceneAt(scene)->animations.count(root), 1u);
  EXPECT_EQ(layer().nullScene.animations.count(child), 1u);
}

// The hook answers only for root, listing two separate entities as its parts. Adding root must
// draw them as well.
TEST_F(Membership, GltfInstancesAddAllTheirEntities) {
  // Static so the capture-less lambda below can read it; it is reassigned on each run.
  static std::vector<utils::Entity> parts;
  parts = {toEntity(makeEntity()), toEntity(makeEntity())};
  const EntityId root = makeEntity();
  static EntityId instanceRoot;
  instanceRoot = root;
  layer().hooks.glbInstanceEntities = [](uint32_t entity, std::vector<utils::Entity>& out) {
    if (entity != instanceRoot) return false;
    out = parts;
    return true;
  };
  const SceneId scene = createScene();
  addEntityToScene(scene, root);
  EXPECT_TRUE(drawnBy(scene, root));
  EXPECT_TRUE(drawnBy(scene, parts[0].getId()));
  EXPECT_TRUE(drawnBy(scene, parts[1].getId()));
}

// No scene exists yet when scene 5 and scene 0 are named. 0 is also the id makeEntity takes as no
// parent.
TEST_F(Membership, BadIdsChangeNothing) {
  const EntityId entity = makeEntity();
  addEntityToScene(5, entity);
  addEntityToScene(0, 0);
  removeEntityFromScene(0, 0);
  const SceneId scene = createScene();
  addEntityToScene(scene, 0xFFFFF);  // no such entity
  EXPECT_FALSE(drawnBy(scene, 0xFFFFF));
  EXPECT_EQ(&getScene(entity), &layer().nullScene);
}

}  // namespace
}  // namespace creator3d::test
