// The bounds of what the world pairs: shapes heaped on one spot, bodies driven onto one spot by
// their velocities, and long shapes whose boxes overlap many others are declined or held past
// the bound, while piles of the smallest boxes the guide recommends keep every shape and pair.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "physics/physics_crowding.h"
#include "physics_fixture.h"

namespace {

using engine2d::g_physics;

int32_t allFixtures() {
  int32_t count = 0;
  for (const b2Body* b = g_physics.world->GetBodyList(); b; b = b->GetNext())
    for (const b2Fixture* f = b->GetFixtureList(); f; f = f->GetNext()) ++count;
  return count;
}

bool enabled(Body2DId b) { return g_physics.bodies[b].body->IsEnabled(); }

TEST_F(Physics, ShapesOnOneSpotStopAtTheDepthBound) {
  c2dPhysicsConfigure(0, -10, 1, 4);
  for (int i = 0; i < 600; ++i) c2dPhysicsAddBox(bodyAt(0, 0, C2D_BODY_DYNAMIC).second, 0.5f, 0.5f, 0, 0, 1, 0.5f, 0, false);
  // Each box lies as deep in the others' boxes as there are others.
  constexpr int kKept = static_cast<int>(engine2d::kMaxDepth) + 1;
  EXPECT_EQ(allFixtures(), kKept);
  frame();
  EXPECT_LE(g_physics.world->GetContactCount(), kKept * (kKept - 1) / 2);
}

TEST_F(Physics, TeleportsAndEnablingOntoACrowdedSpotAreDeclined) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  for (int i = 0; i <= static_cast<int>(engine2d::kMaxDepth); ++i)
    c2dPhysicsAddCircle(bodyAt(0, 0, C2D_BODY_STATIC).second, 0.5f, 0, 0, 1, 0, 0, false);
  const auto [e, b] = bodyAt(100, 0, C2D_BODY_KINEMATIC);
  c2dPhysicsAddCircle(b, 0.5f, 0, 0, 1, 0, 0, false);
  c2dPhysicsSetTransform(b, 0, 0, 0);
  EXPECT_EQ(c2dPhysicsOverlapPoint(100, 0), e) << "the teleport stays undone";
  c2dPhysicsSetEnabled(b, false);
  c2dPhysicsSetTransform(b, 0, 0, 0);  // a disabled body takes no place
  c2dPhysicsSetEnabled(b, true);
  EXPECT_FALSE(enabled(b)) << "enabling it there is declined";
}

// Rows 3 cm apart, thin, and columns across them: no spot lies in more than about 14 boxes, but
// every column's box overlaps every row's.
TEST_F(Physics, ColumnsAcrossRowsStopAtWhatOneStepPairs) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  constexpr int kCount = 700;
  constexpr float kGap = 0.03f, kLength = kCount * kGap;
  for (int i = 0; i < kCount; ++i)
    c2dPhysicsAddBox(bodyAt(kLength / 2, static_cast<float>(i) * kGap, C2D_BODY_STATIC).second, kLength / 2, 0.005f, 0, 0, 1,
                     0, 0, false);
  EXPECT_EQ(allFixtures(), kCount) << "every row is kept";
  std::vector<Body2DId> columns;
  for (int j = 0; j < kCount; ++j) {
    columns.push_back(bodyAt(static_cast<float>(j) * kGap, kLength / 2, C2D_BODY_STATIC).second);
    c2dPhysicsAddBox(columns.back(), 0.005f, kLength / 2, 0, 0, 1, 0, 0, false);
  }
  const int kept = allFixtures() - kCount;
  EXPECT_GT(kept, 0);
  // A column pairs with 700 rows, and a step with 65,536 + 128 for each shape it brings.
  EXPECT_LT(kept, 300);
  frame();
  c2dPhysicsAddBox(columns.back(), 0.005f, kLength / 2, 0, 0, 1, 0, 0, false);
  EXPECT_EQ(allFixtures() - kCount, kept + 1) << "the next step has room again";
}

// A teleport pairs at once what was pending: a column across 700 rows may be moved along them
// any number of times in one frame.
TEST_F(Physics, TeleportsAlongRowsInOneFrameAreEachPairedAtOnce) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  constexpr int kCount = 700;
  constexpr float kGap = 0.03f, kLength = kCount * kGap;
  for (int i = 0; i < kCount; ++i)
    c2dPhysicsAddBox(bodyAt(kLength / 2, static_cast<float>(i) * kGap, C2D_BODY_STATIC).second, kLength / 2, 0.005f, 0, 0, 1,
                     0, 0, false);
  const auto [e, column] = bodyAt(-100, kLength / 2, C2D_BODY_KINEMATIC);
  c2dPhysicsAddBox(column, 0.005f, kLength / 2, 0, 0, 1, 0, 0, false);
  frame();
  for (int j = 0; j < 200; ++j) c2dPhysicsSetTransform(column, static_cast<float>(j) * kGap, kLength / 2, 0);
  EXPECT_NEAR(g_physics.bodies[column].body->GetPosition().x, 199 * kGap, 1e-4f) << "the last teleport is taken";
}

// Boxes of 10 cm on a grid 30 cm apart, given each frame the velocity that brings them onto one
// spot in that frame.
struct Driven {
  const char* name;
  int32_t type;
  bool sensor;
};

class DrivenOntoOneSpot : public Physics, public ::testing::WithParamInterface<Driven> {};

TEST_P(DrivenOntoOneSpot, BodiesPastTheBoundAreHeldWhereTheyStand) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  constexpr int kSide = 20;
  std::vector<std::pair<Entity2DId, Body2DId>> bodies;
  for (int i = 0; i < kSide * kSide; ++i) {
    bodies.push_back(bodyAt(0.3f * static_cast<float>(i % kSide - kSide / 2), 0.3f * static_cast<float>(i / kSide - kSide / 2),
                            GetParam().type));
    c2dPhysicsAddBox(bodies.back().second, 0.05f, 0.05f, 0, 0, 1, 0.5f, 0, GetParam().sensor);
  }
  // Where the body is (1 unit a metre), not where its entity is drawn between two steps.
  auto position = [](Body2DId b) { return g_physics.bodies[b].body->GetPosition(); };
  for (int f = 0; f < 3; ++f) {
    for (const auto& [e, b] : bodies) c2dPhysicsSetLinearVelocity(b, -position(b).x / kStep, -position(b).y / kStep);
    frame();
  }
  for (const auto& [e, b] : bodies) c2dPhysicsSetLinearVelocity(b, 0, 0);
  frames(2);
  int held = 0, onTheSpot = 0;
  for (const auto& [e, b] : bodies) {
    if (!enabled(b))
      ++held;
    else if (position(b).Length() < 0.05f)
      ++onTheSpot;
  }
  EXPECT_GT(held, 0);
  EXPECT_GT(onTheSpot, 0);
  // At rest on the spot, each lies as deep in the others' boxes as there are others.
  EXPECT_LE(onTheSpot, static_cast<int>(engine2d::kMaxDepth) + 1);
}

INSTANTIATE_TEST_SUITE_P(Bodies, DrivenOntoOneSpot,
                         ::testing::Values(Driven{"Kinematic", C2D_BODY_KINEMATIC, false},
                                           Driven{"DynamicSensors", C2D_BODY_DYNAMIC, true}),
                         [](const auto& param) { return std::string(param.param.name); });

// A pile of boxes of 10 cm, the smallest the guide recommends, touching in columns and dropped
// onto a floor: each lies 8 to 15 deep in the others' boxes and pairs with up to 60.
TEST_F(Physics, APileOfTheSmallestBoxesKeepsEveryShapeAndStaysOnItsFloor) {
  c2dPhysicsConfigure(0, -10, 1, 4);
  c2dPhysicsAddBox(bodyAt(2, -0.5f, C2D_BODY_STATIC).second, 10, 0.5f, 0, 0, 1, 0.6f, 0, false);
  constexpr int kSide = 40;
  std::vector<std::pair<Entity2DId, Body2DId>> boxes;
  for (int i = 0; i < kSide * kSide; ++i) {
    boxes.push_back(bodyAt(0.1f * static_cast<float>(i % kSide), 0.1f + 0.1f * static_cast<float>(i / kSide), C2D_BODY_DYNAMIC));
    c2dPhysicsAddBox(boxes.back().second, 0.05f, 0.05f, 0, 0, 1, 0.6f, 0, false);
  }
  EXPECT_EQ(allFixtures(), kSide * kSide + 1);
  frames(20);
  for (const auto& [e, b] : boxes) {
    float at[2];
    c2dGetPosition(e, at);
    ASSERT_TRUE(enabled(b));
    ASSERT_GT(at[1], 0.04f) << "box " << b << " sank into the floor";
  }
}

// A box of 10 cm shot at the speed limit through a lattice of resting boxes: its box, stretched
// ahead of it, overlaps hundreds of them, but lies only as deep as the lattice.
TEST_F(Physics, AFastBoxThroughALatticeIsNotHeld) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  for (int i = 0; i < 40 * 40; ++i)
    c2dPhysicsAddBox(bodyAt(5 + 0.1f * static_cast<float>(i % 40), 0.1f * static_cast<float>(i / 40 - 20), C2D_BODY_STATIC).second,
                     0.05f, 0.05f, 0, 0, 1, 0, 0, true);
  const auto [e, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddBox(b, 0.05f, 0.05f, 0, 0, 1, 0, 0, false);
  c2dPhysicsSetLinearVelocity(b, 400, 0);
  frames(3);
  EXPECT_TRUE(enabled(b));
  float at[2];
  c2dGetPosition(e, at);
  EXPECT_GT(at[0], 10) << "it went on through the sensors";
}

TEST_F(Physics, SensorsMakeNoContacts) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  c2dSetPhysicsEventCallback(recordPhysicsEvent);
  for (int i = 0; i < 3; ++i) c2dPhysicsAddCircle(bodyAt(0, 0, C2D_BODY_DYNAMIC).second, 0.5f, 0, 0, 1, 0, 0, true);
  c2dPhysicsAddCircle(bodyAt(0, 0, C2D_BODY_STATIC).second, 0.5f, 0, 0, 1, 0, 0, false);
  frames(2);
  EXPECT_EQ(g_physics.world->GetContactCount(), 0);
  // Their overlaps are still told: each sensor sees the two others and the static circle.
  EXPECT_EQ(std::count_if(g_physicsEvents.begin(), g_physicsEvents.end(),
                          [](const PhysicsEventRecord& ev) { return ev.kind == C2D_PHYSICS_SENSOR_BEGIN; }),
            9);
}

}  // namespace
