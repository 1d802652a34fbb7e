// The bounds of what the world takes: shapes heaped on one spot are declined past the bound,
// while a close pile of the smallest shapes worth simulating keeps every shape.
#include <gtest/gtest.h>

#include "physics_crowding.h"
#include "physics_fixture.h"

namespace {

int32_t allFixtures() {
  int32_t count = 0;
  for (const b2Body* b = engine2d::g_physics.world->GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++count;
  return count;
}

TEST_F(Physics, ShapesOnOneSpotStopAtTheBound) {
  c2dPhysicsConfigure(0, -10, 1, 4);
  for (int i = 0; i < 600; ++i) c2dPhysicsAddBox(bodyAt(0, 0, C2D_BODY_DYNAMIC).second, 0.5f, 0.5f, 0, 0, 1, 0.5f, 0, false);
  EXPECT_EQ(allFixtures(), engine2d::kShapesPerSpot + 1);
  frame();
  EXPECT_LE(engine2d::g_physics.world->GetContactCount(), (engine2d::kShapesPerSpot + 1) * engine2d::kShapesPerSpot / 2);
}

TEST_F(Physics, TeleportsAndEnablingOntoACrowdedSpotAreDeclined) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  for (int i = 0; i <= engine2d::kShapesPerSpot; ++i)
    c2dPhysicsAddCircle(bodyAt(0, 0, C2D_BODY_STATIC).second, 0.5f, 0, 0, 1, 0, 0, false);
  const auto [e, b] = bodyAt(100, 0, C2D_BODY_KINEMATIC);
  c2dPhysicsAddCircle(b, 0.5f, 0, 0, 1, 0, 0, false);
  c2dPhysicsSetTransform(b, 0, 0, 0);
  EXPECT_EQ(c2dPhysicsOverlapPoint(100, 0), e) << "the teleport stays undone";
  c2dPhysicsSetEnabled(b, false);
  c2dPhysicsSetTransform(b, 0, 0, 0);  // a disabled body takes no place
  c2dPhysicsSetEnabled(b, true);
  EXPECT_FALSE(engine2d::g_physics.bodies[b].body->IsEnabled()) << "enabling it there is declined";
}

// Circles of 1 cm in a close grid: each point lies in the fattened boxes of about 120 of them.
TEST_F(Physics, APileOfCentimetreCirclesKeepsEveryShape) {
  c2dPhysicsConfigure(0, -10, 1, 4);
  constexpr int kSide = 40;
  for (int row = 0; row < kSide; ++row)
    for (int col = 0; col < kSide; ++col)
      c2dPhysicsAddCircle(bodyAt(0.02f * static_cast<float>(col), 0.02f * static_cast<float>(row), C2D_BODY_DYNAMIC).second,
                          0.01f, 0, 0, 1, 0.5f, 0, false);
  EXPECT_EQ(allFixtures(), kSide * kSide);
}

}  // namespace
