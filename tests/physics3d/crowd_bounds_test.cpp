// What the world's crowd bounds leave alone: a pool of parked bodies on one spot refuses only the
// bodies that would pair with all of them, and a dynamic body keeps its floor past the pair bound.
#include "physics_fixture.h"

#include <string>
#include <vector>

namespace creator3d::test {
namespace {

using CrowdBounds = PhysicsLayer;

struct Kind {
  const char* name;
  int32_t motion;
  bool sensor;
  bool queryOnly;
};

constexpr Kind kDynamic{"dynamic", 2, false, false};
constexpr Kind kKinematic{"kinematic", 1, false, false};
constexpr Kind kKinematicSensor{"kinematic sensor", 1, true, false};
constexpr Kind kStatic{"static", 0, false, false};
constexpr Kind kStaticSensor{"static sensor", 0, true, false};
constexpr Kind kQueryOnly{"query-only", 0, false, true};

BodyId bodyOfKind(const Kind& kind, ShapeId shape, float x, float y, float z) {
  return physicsCreateBody(entityAt(x, y, z), shape, kind.motion, 0, kind.sensor, kind.queryOnly);
}

struct PoolCase {
  Kind parked;
  Kind next;
  bool made;  // the next body is made on the pool's spot
};

// Static, kinematic and query-only bodies never pair with each other; a kinematic body pairs with
// sensors, and a dynamic body with every body but a query-only one.
const PoolCase kPoolCases[] = {
    {kStatic, kStatic, true},
    {kStatic, kStaticSensor, true},
    {kStatic, kKinematic, true},
    {kStatic, kKinematicSensor, true},
    {kStatic, kQueryOnly, true},
    {kStatic, kDynamic, false},
    {kKinematic, kKinematic, true},
    {kKinematic, kStatic, true},
    {kKinematic, kQueryOnly, true},
    {kKinematic, kKinematicSensor, false},
    {kKinematic, kStaticSensor, false},
    {kKinematic, kDynamic, false},
    {kStaticSensor, kStatic, true},
    {kStaticSensor, kStaticSensor, true},
    {kStaticSensor, kQueryOnly, true},
    {kStaticSensor, kKinematic, false},
    {kStaticSensor, kDynamic, false},
    {kQueryOnly, kQueryOnly, true},
    {kQueryOnly, kDynamic, true},
    {kQueryOnly, kKinematicSensor, true},
};

TEST_F(CrowdBounds, APoolOfParkedBodiesRefusesOnlyBodiesThatWouldPairWithAllOfThem) {
  physicsConfigure(0, -9.81f, 0, 16384);
  const ShapeId shape = physicsBuildBox(0.5f, 0.5f, 0.5f);
  int spot = 0;
  for (const PoolCase& c : kPoolCases) {
    const std::string what = std::string(c.next.name) + " on 600 parked " + c.parked.name + " bodies";
    // Each case parks its pool on a spot of its own.
    const float x = 10.0f * static_cast<float>(spot++);
    int parked = 0;
    for (int i = 0; i < 600; ++i) parked += bodyOfKind(c.parked, shape, x, 0, 0) != 0 ? 1 : 0;
    EXPECT_EQ(parked, 600) << what;
    EXPECT_EQ(bodyOfKind(c.next, shape, x, 0, 0) != 0, c.made) << what;
    // A body of the same kind beside the pool is always made.
    EXPECT_NE(bodyOfKind(c.next, shape, x, 0, 5), 0u) << what;
  }
}

TEST_F(CrowdBounds, ABodyMovedOntoAPoolIsRefusedOnlyWhenItWouldPairWithAllOfIt) {
  const ShapeId shape = physicsBuildBox(0.5f, 0.5f, 0.5f);
  for (int i = 0; i < 600; ++i) ASSERT_NE(bodyOfKind(kKinematic, shape, 0, 0, 0), 0u);
  const BodyId kinematic = bodyOfKind(kKinematic, shape, 0, 0, 5);
  const BodyId dynamic = bodyOfKind(kDynamic, shape, 0, 0, -5);
  physicsSetBodyPosition(kinematic, 0, 0, 0);
  physicsSetBodyPosition(dynamic, 0, 0, 0);
  EXPECT_NEAR(bodyPosition(kinematic).z(), 0, 1e-6);
  EXPECT_NEAR(bodyPosition(dynamic).z(), -5, 1e-6);
}

// 300 kinematic sensors parked on one spot pair with each other past the world's pair bound, and
// being still they hold those pairs; a box dropped on a floor elsewhere keeps its pair with the
// floor all the same.
TEST_F(CrowdBounds, ADynamicBodyKeepsItsFloorWhileTheWorldIsPastItsPairBound) {
  const ShapeId shape = physicsBuildBox(0.5f, 0.5f, 0.5f);
  for (int i = 0; i < 300; ++i) ASSERT_NE(bodyOfKind(kKinematicSensor, shape, 50, 0, 0), 0u);
  physicsCreateBox(entityAt(0, -0.5f, 0), 10, 0.5f, 10, 0, 0);
  const BodyId box = physicsCreateBox(entityAt(0, 2, 0), 0.5f, 0.5f, 0.5f, 2, 0);
  frames(120);
  EXPECT_NEAR(bodyPosition(box).y(), 0.5f, 0.05f);
}

// Counts the pairs the broad phase makes and drops.
struct PairCount final : btOverlappingPairCallback {
  int made = 0, dropped = 0;
  btBroadphasePair* addOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*) override {
    ++made;
    return nullptr;
  }
  void* removeOverlappingPair(btBroadphaseProxy*, btBroadphaseProxy*, btDispatcher*) override {
    ++dropped;
    return nullptr;
  }
  void removeOverlappingPairsContainingProxy(btBroadphaseProxy*, btDispatcher*) override {}
};

// Sensors 1.2 m apart in a row, moving along it 1.5 m a step, never overlap where a step leaves
// them. Searched as each moved, a box met the place the one ahead of it was about to leave, and
// the pair was made and dropped again in every step.
TEST_F(CrowdBounds, BoxesPairOnlyWhereTheStepLeavesThem) {
  physicsConfigure(0, 0, 0, 0);
  const ShapeId shape = physicsBuildBox(0.5f, 0.5f, 0.5f);
  for (int i = 0; i < 10; ++i) {
    const BodyId body = physicsCreateBody(entityAt(1.2f * static_cast<float>(i), 0, 0), shape, 2, 0, true, false);
    physicsSetLinearVelocity(body, 90, 0, 0);
  }
  PairCount count;
  btOverlappingPairCache& pairs = *physics::world()->broadphase->getOverlappingPairCache();
  pairs.setInternalGhostPairCallback(&count);
  frames(10);
  pairs.setInternalGhostPairCallback(nullptr);
  EXPECT_EQ(count.made, 0);
  EXPECT_EQ(count.dropped, 0);
}

// Each pair held names two live bodies, each of which lists the other among its partners.
void expectPairsOfLiveBodies() {
  physics::PhysicsWorld& w = *physics::world();
  const btBroadphasePairArray& pairs = w.broadphase->getOverlappingPairCache()->getOverlappingPairArray();
  size_t listed = 0;
  for (const auto& [id, body] : w.bodies) {
    listed += static_cast<physics::BoxProxy*>(body->rigid->getBroadphaseHandle())->partners.size();
  }
  EXPECT_EQ(listed, 2 * static_cast<size_t>(pairs.size()));
  for (int i = 0; i < pairs.size(); ++i) {
    for (const btBroadphaseProxy* proxy : {pairs[i].m_pProxy0, pairs[i].m_pProxy1}) {
      const physics::Body* body = physics::bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
      ASSERT_NE(body, nullptr);
      ASSERT_EQ(physics::bodyAt(body->id), body);
    }
  }
}

// Bodies taken out of a pile, one by one or with their entities, take their pairs with them; the
// world keeps track of each body's pairs for that.
TEST_F(CrowdBounds, BodiesTakenOutOfAPileTakeTheirPairsWithThem) {
  physicsCreateBox(entityAt(0, -0.5f, 0), 20, 0.5f, 20, 0, 0);
  std::vector<BodyId> boxes;
  std::vector<EntityId> entities;
  for (int i = 0; i < 500; ++i) {
    entities.push_back(entityAt(static_cast<float>(i % 10) * 0.5f, 0.27f + static_cast<float>(i / 100) * 0.5f,
                                static_cast<float>((i / 10) % 10) * 0.5f));
    boxes.push_back(physicsCreateBox(entities.back(), 0.25f, 0.25f, 0.25f, 2, 0));
  }
  frames(20);
  ASSERT_GT(physics::world()->broadphase->getOverlappingPairCache()->getNumOverlappingPairs(), 2000);
  expectPairsOfLiveBodies();
  for (size_t i = 0; i < boxes.size(); i += 2) physicsRemoveBody(boxes[i]);
  expectPairsOfLiveBodies();
  frames(5);
  for (size_t i = 1; i < entities.size(); i += 4) destroyEntity(entities[i]);
  expectPairsOfLiveBodies();
  frames(5);
  expectPairsOfLiveBodies();
}

}  // namespace
}  // namespace creator3d::test
