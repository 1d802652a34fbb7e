// Ray casts: hits with points, normals and fractions, reach, misses, pickable and query-only
// bodies, turned and scaled entities, non-finite rays.
#include "physics_fixture.h"

#include <cmath>
#include <limits>

namespace creator3d::test {
namespace {

using RayCasts = PhysicsLayer;

// out holds the hit point (x, y, z), the surface normal (x, y, z) and the fraction of the reach
// travelled; each value must be within 1e-3.
void expectHit(const float* out, std::array<float, 7> expected, const char* what) {
  for (int i = 0; i < 7; ++i) EXPECT_NEAR(out[i], expected[i], 1e-3) << what << " value " << i;
}

TEST_F(RayCasts, AHitGivesTheEntityPointNormalAndFraction) {
  const EntityId box = entityAt(0, 0, 0);
  physicsCreateBox(box, 1, 1, 1, 0, 0);
  const EntityId ball = entityAt(10, 0, 0);
  physicsCreateSphere(ball, 2, 2, 0);
  float out[7];
  EXPECT_EQ(physicsRaycast(out, 0, 5, 0, 0, -1, 0, 10), box);
  // The ray starts at y 5 and the box's top is at y 1, so it travels 4 of its reach of 10:
  // fraction 0.4.
  expectHit(out, {0, 1, 0, 0, 1, 0, 0.4f}, "down onto the box");
  EXPECT_EQ(physicsRaycast(out, 3, 0, 0, 1, 0, 0, 20), ball);
  // The ball of radius 2 at x 10 is met at x 8, which is 5 along a reach of 20: fraction 0.25,
  // with the normal facing back along the ray.
  expectHit(out, {8, 0, 0, -1, 0, 0, 0.25f}, "into the ball");
  // The direction's length scales the reach: (0, -2, 0) over 10 reaches 20.
  const EntityId deep = entityAt(30, -18, 0);
  physicsCreateBox(deep, 1, 1, 1, 0, 0);
  EXPECT_EQ(physicsRaycast(out, 30, 0, 0, 0, -2, 0, 10), deep);
  expectHit(out, {30, -17, 0, 0, 1, 0, 17.0f / 20}, "long reach");
  // A unit direction over 10 only reaches y -10, short of the box's top at -17.
  EXPECT_EQ(physicsRaycast(out, 30, 0, 0, 0, -1, 0, 10), 0u);
}

TEST_F(RayCasts, AMissAnswersZeroAndLeavesTheOutputAndNullOutputGivesTheEntity) {
  const EntityId box = entityAt(0, 0, 0);
  physicsCreateBox(box, 1, 1, 1, 0, 0);
  float out[7] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(physicsRaycast(out, 5, 5, 0, 0, -1, 0, 10), 0u);
  EXPECT_EQ(physicsRaycast(out, 0, 5, 0, 0, 1, 0, 10), 0u);
  // The box's top is 4 away, beyond a reach of 3.9.
  EXPECT_EQ(physicsRaycast(out, 0, 5, 0, 0, -1, 0, 3.9f), 0u);
  EXPECT_EQ(physicsRaycast(out, 0, 5, 0, 0, 0, 0, 10), 0u);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(physicsRaycast(out, 0, 5, 0, 0, -1, nan, 10), 0u);
  EXPECT_EQ(physicsRaycast(out, 0, 5, 0, 0, -1, 0, std::numeric_limits<float>::infinity()), 0u);
  // A direction this large, times the reach, leaves float range.
  EXPECT_EQ(physicsRaycast(out, 0, 5, 0, 0, -3e38f, 0, 1e10f), 0u);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(out[i], i + 1);
  // A null output is accepted, and the hit entity is still returned.
  EXPECT_EQ(physicsRaycast(nullptr, 0, 5, 0, 0, -1, 0, 10), box);
}

TEST_F(RayCasts, UnpickableBodiesArePassedAndQueryOnlyBodiesHit) {
  const EntityId near = entityAt(0, 3, 0);
  const BodyId nearBody = physicsCreateBox(near, 1, 0.1f, 1, 0, 0);
  const EntityId probe = entityAt(0, 1, 0);
  const BodyId probeBody = physicsCreateBody(probe, physicsBuildBox(1, 0.1f, 1), 2, 0, false, true);
  const EntityId floor = entityAt(0, -1, 0);
  physicsCreateBox(floor, 1, 0.1f, 1, 0, 0);
  // All three bodies lie under the ray, and the nearest pickable one answers.
  EXPECT_EQ(physicsRaycast(nullptr, 0, 5, 0, 0, -1, 0, 10), near);
  physicsSetPickable(nearBody, false);
  EXPECT_EQ(physicsRaycast(nullptr, 0, 5, 0, 0, -1, 0, 10), probe);
  physicsSetPickable(probeBody, false);
  EXPECT_EQ(physicsRaycast(nullptr, 0, 5, 0, 0, -1, 0, 10), floor);
  physicsSetPickable(nearBody, true);
  EXPECT_EQ(physicsRaycast(nullptr, 0, 5, 0, 0, -1, 0, 10), near);
  physicsRemoveBody(nearBody);
  // The probe is still unpickable, so removing the near body leaves only the floor.
  EXPECT_EQ(physicsRaycast(nullptr, 0, 5, 0, 0, -1, 0, 10), floor);
}

TEST_F(RayCasts, TurnedEntitiesTurnTheirNormalsAndScaleIsNotGivenToTheShape) {
  const EntityId turned = entityAt(0, 0, 0);
  setEulerAngles(turned, 0, 0, 45, 0);
  setScale(turned, 3, 3, 3);
  physicsCreateBox(turned, 1, 1, 1, 0, 0);
  const float d = std::sqrt(0.5f);
  float out[7];
  EXPECT_EQ(physicsRaycast(out, 5 * d, 5 * d, 0, -d, -d, 0, 5), turned);
  // Turned 45 degrees about z, the box shows a face with normal (d, d, 0) at distance 1 from its
  // centre, because its half extent of 1 is not scaled by the entity's 3. The ray starts 5 from
  // the centre and travels 4 of its reach of 5, so the fraction is 0.8.
  expectHit(out, {d, d, 0, d, d, 0, 0.8f}, "a turned face");
}

}  // namespace
}  // namespace creator3d::test
