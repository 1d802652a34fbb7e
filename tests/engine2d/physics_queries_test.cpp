// Ray casts and point overlap in world units.
#include <cmath>
#include <limits>

#include "physics_fixture.h"

using namespace engine2d;

namespace {

// Every query test runs at 100 units a metre with gravity -980, so only dynamic bodies move, and
// they fall.
class PhysicsQueries : public Physics {
 protected:
  void SetUp() override {
    Physics::SetUp();
    c2dPhysicsConfigure(0, -980, 100, 4);
  }
  static Entity2DId boxAt(float x, float y, float half, bool sensor = false) {
    const auto [e, b] = bodyAt(x, y, C2D_BODY_STATIC);
    c2dPhysicsAddBox(b, half, half, 0, 0, 1, 0.5f, 0, sensor);
    return e;
  }
};

TEST_F(PhysicsQueries, ClosestHitAnswersEntityPointNormalAndFraction) {
  for (int i = 0; i < 6; ++i) c2dCreateEntity();  // the box becomes entity 7
  const Entity2DId near = boxAt(100, 0, 10);
  ASSERT_EQ(near, 7);
  const Entity2DId far = boxAt(150, 0, 10);
  const auto hit = raycast(0, 0, 200, 0);
  // As checked here, the seven floats are: hit flag, entity, point x and y, normal x and y, and
  // fraction along the ray.
  EXPECT_EQ(hit[0], 1);
  EXPECT_EQ(hit[1], 7);
  // Box2D 2.4 keeps a skin of 0.01 m (1 unit here) around polygons.
  EXPECT_NEAR(hit[2], 90, 1.01f);
  // The ray runs along y 0, so the hit point sits on the axis and the normal points straight back
  // along -x.
  EXPECT_NEAR(hit[3], 0, 1e-4f);
  EXPECT_NEAR(hit[4], -1, 1e-5f);
  EXPECT_NEAR(hit[5], 0, 1e-5f);
  // The fraction is the hit distance over the ray's 200 units, about 90 / 200 = 0.45.
  EXPECT_NEAR(hit[6], hit[2] / 200, 1e-5f);

  const auto back = raycast(200, 0, 0, 0);  // from the other side the far box is closer
  EXPECT_EQ(back[1], static_cast<float>(far));
  EXPECT_NEAR(back[4], 1, 1e-5f);
}

TEST_F(PhysicsQueries, MissesAndBadRaysAnswerZeros) {
  boxAt(100, 0, 10);
  const std::array<float, 7> zeros{};
  const float nan = std::numeric_limits<float>::quiet_NaN();
  EXPECT_EQ(raycast(0, 50, 200, 50), zeros);
  EXPECT_EQ(raycast(0, 0, 50, 0), zeros);     // ends short of the box
  EXPECT_EQ(raycast(100, 0, 100, 0), zeros);  // no length
  EXPECT_EQ(raycast(nan, 0, 200, 0), zeros);
  EXPECT_EQ(raycast(0, 0, INFINITY, 0), zeros);
  // A null output array: the test only needs this call to return.
  c2dPhysicsRaycastClosest(nullptr, 0, 0, 200, 0);
}

TEST_F(PhysicsQueries, OverlapPointFindsTheContainingShape) {
  const Entity2DId a = boxAt(0, 0, 10);
  const Entity2DId s = boxAt(100, 0, 10, true);
  EXPECT_EQ(c2dPhysicsOverlapPoint(5, -5), a);
  EXPECT_EQ(c2dPhysicsOverlapPoint(100, 0), s);
  // x 50 lies in the gap between the box ending at 10 and the sensor starting at 90.
  EXPECT_EQ(c2dPhysicsOverlapPoint(50, 0), 0);
  EXPECT_EQ(c2dPhysicsOverlapPoint(std::numeric_limits<float>::quiet_NaN(), 0), 0);
}

TEST_F(PhysicsQueries, QueriesFollowMovingBodies) {
  const auto [e, b] = bodyAt(0, 100, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(b, 10, 0, 0, 1, 0, 0, false);
  EXPECT_EQ(c2dPhysicsOverlapPoint(0, 100), e);
  frames(30);
  const float y = position(e)[1];
  EXPECT_LT(y, 0);
  EXPECT_EQ(c2dPhysicsOverlapPoint(0, 100), 0);
  // After 30 frames the circle is found at the body's current y, not at its starting 100.
  EXPECT_EQ(c2dPhysicsOverlapPoint(0, g_physics.bodies[b].current.y), e);
}

}  // namespace
