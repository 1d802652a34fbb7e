// What the world's crowd bounds leave alone: a pool of parked bodies on one spot refuses only the
// bodies that would pair with all of them, and a dynamic body keeps its floor past the pair bound.
#include "physics_fixture.h"

#include <string>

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

}  // namespace
}  // namespace creator3d::test
