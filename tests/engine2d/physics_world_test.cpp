// The physics world: configuration, body ids, units, fixed steps and interpolated poses.
#include <cmath>
#include <limits>

#include "physics_fixture.h"

using namespace engine2d;

namespace {

constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
// Four (x, y) vertices of a 20 × 20 square, counter-clockwise from the origin: area 400, so
// density 1 gives the mass of 400 that the polygon case expects.
const float kSquare[8] = {0, 0, 20, 0, 20, 20, 0, 20};

// Until c2dPhysicsConfigure runs there is no world: creation returns id 0, the ray reports all
// seven values as zero, the overlap finds nothing, a shape for id 1 is dropped and a frame leaves
// the entity where it was, while support is still reported.
TEST_F(Physics, NothingExistsBeforeConfiguring) {
  const Entity2DId e = c2dCreateEntity();
  EXPECT_TRUE(c2dPhysicsHasSupport());
  EXPECT_EQ(c2dPhysicsCreateBody(e, C2D_BODY_DYNAMIC), 0);
  const std::array<float, 7> zeros{};
  EXPECT_EQ(raycast(-100, 0, 100, 0), zeros);
  EXPECT_EQ(c2dPhysicsOverlapPoint(0, 0), 0);
  c2dPhysicsAddCircle(1, 5, 0, 0, 1, 0.5f, 0, false);  // ignored, no crash
  frame();
  EXPECT_POINT_NEAR(position(e), 0, 0, 0);
}

TEST_F(Physics, ConfigureFallsBackForBadScaleAndSubSteps) {
  struct Case {
    float unitsPerMeter;
    int32_t subSteps;
    float expectScale;
    int32_t expectSubSteps;
  };
  // Non-finite or non-positive scales fall back to 1, finite positive ones are clamped into [1e-3,
  // 1e6]; sub-step counts of zero or less fall back to 4 and positive ones are kept. For example
  // {-5, -1} gives 1 and 4.
  const Case cases[] = {{100, 0, 100, 4},     {0, 2, 1, 2},      {-5, -1, 1, 4},
                        {kNaN, 8, 1, 8},      {32, 1, 32, 1},    {INFINITY, 3, 1, 3},
                        {1e-9f, 4, 1e-3f, 4}, {1e9f, 4, 1e6f, 4}};
  for (const Case& c : cases) {
    c2dPhysicsConfigure(0, -980, c.unitsPerMeter, c.subSteps);
    EXPECT_EQ(g_physics.unitsPerMeter, c.expectScale) << c.unitsPerMeter;
    EXPECT_EQ(g_physics.subSteps, c.expectSubSteps) << c.subSteps;
  }
}

TEST_F(Physics, FreeFallInWorldUnits) {
  c2dPhysicsConfigure(0, -980, 100, 4);
  const auto [e, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(b, 10, 0, 0, 1, 0.5f, 0, false);
  frames(60);
  // Semi-implicit Euler over 60 fixed steps, each four Box2D steps of 1/240 s:
  // -980 · 241/480 ≈ -492.0 after one second, -980 · 236 · 237/(2 · 240²) ≈ -475.8 a step before.
  EXPECT_NEAR(g_physics.bodies[b].current.y, -492.04f, 0.5f);
  // The velocity is exact: 60 steps of 1/60 s at -980 reach g·t = -980 after one second.
  EXPECT_NEAR(velocity(b)[1], -980, 0.5f);
  // With no time left over the entity shows the pose before the last step; the next frame's
  // step brings it to the pose after one second.
  EXPECT_NEAR(position(e)[1], -475.81f, 0.5f);
  frame();
  EXPECT_NEAR(position(e)[1], -492.04f, 0.5f);
  EXPECT_NEAR(position(e)[0], 0, 1e-4f);
}

TEST_F(Physics, ImpulseGivesVelocityFromDensityTimesArea) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  struct Case {
    const char* name;
    void (*add)(Body2DId);
    float mass;  // density × area in world units
  };
  // Each mass is density × area in world units, so an impulse of (3m, -2m) gives the velocity (3,
  // -2) whatever the shape. The capsule is a circle of radius 10 plus a 40 × 20 rectangle, and the
  // box half-extents 5 give 10 × 10 = 100.
  const Case cases[] = {
      {"circle r10 density 2", [](Body2DId b) { c2dPhysicsAddCircle(b, 10, 0, 0, 2, 0, 0, false); },
       2 * 3.14159265f * 100},
      {"box 20x10 density 3", [](Body2DId b) { c2dPhysicsAddBox(b, 10, 5, 0, 0, 3, 0, 0, false); },
       3 * 200},
      {"capsule 40 long r10",
       [](Body2DId b) { c2dPhysicsAddCapsule(b, -20, 0, 20, 0, 10, 1, 0, 0, false); },
       3.14159265f * 100 + 40 * 20},
      {"square polygon 20x20",
       [](Body2DId b) { c2dPhysicsAddPolygon(b, kSquare, 4, 1, 0, 0, false, 8); }, 400},
      {"density 0 counts as 1", [](Body2DId b) { c2dPhysicsAddBox(b, 5, 5, 0, 0, 0, 0, 0, false); },
       100},
  };
  for (const Case& c : cases) {
    const Body2DId b = bodyAt(0, 0, C2D_BODY_DYNAMIC).second;
    c.add(b);
    EXPECT_NEAR(g_physics.bodies[b].body->GetMass(), c.mass, c.mass * 1e-4f) << c.name;
    c2dPhysicsApplyLinearImpulse(b, 3 * c.mass, -2 * c.mass);
    EXPECT_POINT_NEAR(velocity(b), 3, -2, 1e-3f);
    // Removing the body makes each case start in an empty world, and the freed id is reused by the
    // next case.
    c2dPhysicsRemoveBody(b);
  }
}

TEST_F(Physics, ForceActsForOneStep) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const Body2DId b = bodyAt(0, 0, C2D_BODY_DYNAMIC).second;
  c2dPhysicsAddBox(b, 5, 5, 0, 0, 1, 0, 0, false);  // mass 100
  // 6000 / 100 = 60 units/s² over one step of 1/60 s adds 1 unit/s; the second frame shows the
  // force does not carry over.
  c2dPhysicsApplyForce(b, 6000, 0);                 // 60 units/s² for one step
  frame();
  EXPECT_NEAR(velocity(b)[0], 1, 1e-4f);
  frame();
  EXPECT_NEAR(velocity(b)[0], 1, 1e-4f);
}

TEST_F(Physics, BodyIdsAreReusedLastRemovedFirstAndForgottenOnReconfigure) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  Body2DId ids[5];
  for (Body2DId& id : ids) id = bodyAt(0, 0, C2D_BODY_DYNAMIC).second;
  EXPECT_EQ(ids[0], 1);
  EXPECT_EQ(ids[4], 5);
  // Freed ids form a stack: removing 2 and then 4 hands out 4, then 2, then the fresh 6. Without
  // ignoring the repeated removal, 4 would be handed out twice.
  c2dPhysicsRemoveBody(2);
  c2dPhysicsRemoveBody(4);
  c2dPhysicsRemoveBody(4);  // already free: ignored
  EXPECT_EQ(bodyAt(0, 0, C2D_BODY_STATIC).second, 4);
  EXPECT_EQ(bodyAt(0, 0, C2D_BODY_STATIC).second, 2);
  EXPECT_EQ(bodyAt(0, 0, C2D_BODY_STATIC).second, 6);

  // Reconfiguring drops every body, so id 3 is no longer live and numbering restarts at 1.
  c2dPhysicsConfigure(0, 0, 1, 4);
  EXPECT_FALSE(isLiveBody(3));
  c2dPhysicsSetLinearVelocity(3, 1, 1);  // an id of the old world: ignored
  EXPECT_EQ(bodyAt(0, 0, C2D_BODY_DYNAMIC).second, 1);
}

TEST_F(Physics, BadIdsAndBadNumbersAreIgnored) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  // Entity 0, an unknown entity and an entity at a NaN position all get body id 0.
  EXPECT_EQ(c2dPhysicsCreateBody(0, C2D_BODY_DYNAMIC), 0);
  EXPECT_EQ(c2dPhysicsCreateBody(42, C2D_BODY_DYNAMIC), 0);
  const Entity2DId wild = c2dCreateEntity();
  c2dSetPosition(wild, kNaN, 0);
  EXPECT_EQ(c2dPhysicsCreateBody(wild, C2D_BODY_DYNAMIC), 0);

  const Entity2DId far = c2dCreateEntity();
  c2dSetPosition(far, 0, -2e7f);  // 200 km at 100 units per metre
  EXPECT_EQ(c2dPhysicsCreateBody(far, C2D_BODY_DYNAMIC), 0);

  const auto [e, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(b, 10, 0, 0, 1, 0, 0, false);
  // A target of 2e7 units is just as far out of range, so the body stays at x = 0.
  c2dPhysicsSetTransform(b, 2e7f, 0, 0);
  EXPECT_EQ(g_physics.bodies[b].body->GetPosition().x, 0);
  (void)e;
  // The bad ids include INT32_MIN; every call on them is ignored and the velocity read back is
  // zero.
  for (Body2DId bad : {0, -1, 99, std::numeric_limits<int32_t>::min()}) {
    c2dPhysicsSetLinearVelocity(bad, 1, 1);
    c2dPhysicsApplyLinearImpulse(bad, 1, 1);
    c2dPhysicsApplyForce(bad, 1, 1);
    c2dPhysicsSetTransform(bad, 1, 1, 1);
    c2dPhysicsSetEnabled(bad, false);
    c2dPhysicsRemoveBody(bad);
    c2dPhysicsAddBox(bad, 1, 1, 0, 0, 1, 0, 0, false);
    EXPECT_POINT_NEAR(velocity(bad), 0, 0, 0);
  }
  c2dPhysicsSetLinearVelocity(b, 5, 0);
  // Only the first call of this run takes effect: the NaN, the oversized and the infinite values
  // are refused, and the negative damping leaves the damping at 0. So after three frames the
  // velocity is still (5, 0).
  c2dPhysicsSetLinearVelocity(b, kNaN, 0);
  c2dPhysicsSetLinearVelocity(b, 1e30f, 0);
  c2dPhysicsApplyLinearImpulse(b, INFINITY, 0);
  c2dPhysicsApplyForce(b, 0, -INFINITY);
  c2dPhysicsSetAngularVelocity(b, kNaN);
  c2dPhysicsSetTransform(b, kNaN, 0, 0);
  c2dPhysicsSetGravityScale(b, kNaN);
  c2dPhysicsSetLinearDamping(b, -3);
  frames(3);
  EXPECT_POINT_NEAR(velocity(b), 5, 0, 1e-4f);
  EXPECT_EQ(g_physics.bodies[b].body->GetLinearDamping(), 0);
  EXPECT_TRUE(std::isfinite(g_physics.bodies[b].body->GetAngularVelocity()));
  // A NaN time step must not poison the accumulator, or every later frame would step wrongly.
  c2d_physicsStep(kNaN);
  frame();
  EXPECT_TRUE(std::isfinite(g_physics.accumulator));
}

TEST_F(Physics, BodySettings) {
  c2dPhysicsConfigure(0, -980, 100, 4);
  const auto [floating, noGravity] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(noGravity, 5, 0, 0, 1, 0, 0, false);
  c2dPhysicsSetGravityScale(noGravity, 0);
  const auto [disabledEntity, disabled] = bodyAt(100, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(disabled, 5, 0, 0, 1, 0, 0, false);
  c2dPhysicsSetEnabled(disabled, false);
  const auto [fixedEntity, fixed] = bodyAt(200, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddBox(fixed, 5, 5, 0, 0, 1, 0, 0, false);
  // The angular velocity is set before rotation is fixed, and the angle must still stay 0. The
  // body keeps falling: about ½ · 980 · 0.5² ≈ 122 units in 30 frames, hence below -100.
  c2dPhysicsSetAngularVelocity(fixed, 3);
  c2dPhysicsSetFixedRotation(fixed, true);
  const auto [dampedEntity, damped] = bodyAt(300, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(damped, 5, 0, 0, 1, 0, 0, false);
  c2dPhysicsSetGravityScale(damped, 0);
  c2dPhysicsSetLinearVelocity(damped, 100, 0);
  // With damping 2 over half a second the speed drops below half of 100 but stays positive.
  c2dPhysicsSetLinearDamping(damped, 2);
  c2dPhysicsSetBullet(damped, true);
  frames(30);

  EXPECT_POINT_NEAR(position(floating), 0, 0, 1e-4f);
  EXPECT_POINT_NEAR(position(disabledEntity), 100, 0, 1e-4f);
  EXPECT_NEAR(localTransform(fixedEntity)[2], 0, 1e-4f);
  EXPECT_LT(position(fixedEntity)[1], -100);
  EXPECT_LT(velocity(damped)[0], 50);
  EXPECT_GT(velocity(damped)[0], 0);
  EXPECT_TRUE(g_physics.bodies[damped].body->IsBullet());

  // After re-enabling, 10 frames of gravity fall about ½ · 980 · (1/6)² ≈ 13.6 units, past -10.
  c2dPhysicsSetEnabled(disabled, true);
  frames(10);
  EXPECT_LT(position(disabledEntity)[1], -10);
}

TEST_F(Physics, StaticBodiesNeverMoveTheirEntity) {
  c2dPhysicsConfigure(0, -980, 100, 4);
  const auto [e, b] = bodyAt(50, 60, C2D_BODY_STATIC);
  c2dPhysicsAddBox(b, 10, 10, 0, 0, 1, 0, 0, false);
  // The Box2D body moves, but a static body never writes its pose back to the entity.
  c2dPhysicsSetTransform(b, 500, 0, 45);
  frames(5);
  EXPECT_POINT_NEAR(position(e), 50, 60, 0);
  // The Box2D body moved: the ray finds it at its new place.
  EXPECT_EQ(raycast(500, 100, 500, -100)[1], static_cast<float>(e));
  EXPECT_EQ(raycast(50, 100, 50, -100)[0], 0);
}

TEST_F(Physics, PoseSyncOverridesSetPositionAndSetTransformJumpsWithoutBlend) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [e, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(b, 5, 0, 0, 1, 0, 0, false);
  c2dPhysicsSetLinearVelocity(b, 60, 0);
  // At 60 units/s each step moves 1 unit, so the previous pose is 0, the current pose is 1 and the
  // fraction is 0.5.
  frame(1.5f * kStep);  // one step and half a step left over
  // The sync writes the blended pose over this position.
  c2dSetPosition(e, 999, 999);
  c2d_physicsSyncForRender();
  EXPECT_NEAR(position(e)[0], 0.5f, 1e-3f);  // halfway between 0 and 1
  EXPECT_NEAR(position(e)[1], 0, 1e-4f);

  // Setting the transform places both poses at the target, so the next sync shows it exactly, with
  // no blend.
  c2dPhysicsSetTransform(b, 300, 40, 90);
  c2d_physicsSyncForRender();
  EXPECT_POINT_NEAR(position(e), 300, 40, 1e-4f);
  EXPECT_NEAR(localTransform(e)[2], 90, 1e-3f);
}

TEST_F(Physics, InterpolatesBetweenStepsAndTurnsTheShortWay) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  const auto [e, b] = bodyAt(0, 0, C2D_BODY_KINEMATIC);
  PhysBody& body = g_physics.bodies[b];
  struct Case {
    float fraction, prevAngle, curAngle, expectX, expectAngle;
  };
  // x = previous + fraction · (current − previous), e.g. 10 + 0.25 · 10 = 12.5. From 3.1 to -3.1
  // the short way is +0.0831853 (2π − 6.2) rather than -6.2, so halfway is 3.1 + 0.0415927. The
  // result is compared modulo 2π.
  const Case cases[] = {{0, 0, 1, 10, 0},
                        {0.25f, 0, 1, 12.5f, 0.25f},
                        {1, 0, 1, 20, 1},
                        {0.5f, 3.1f, -3.1f, 15, 3.1f + 0.0415927f}};
  for (const Case& c : cases) {
    body.previous = Pose2{10, 0, c.prevAngle};
    body.current = Pose2{20, 0, c.curAngle};
    g_physics.fraction = c.fraction;
    c2d_physicsSyncForRender();
    EXPECT_NEAR(position(e)[0], c.expectX, 1e-4f);
    EXPECT_NEAR(std::remainder(g_entities[e].rotation - c.expectAngle, 6.2831855f), 0, 1e-4f)
        << c.prevAngle << " -> " << c.curAngle;
  }
}

TEST_F(Physics, FrameWithoutStepKeepsTheFraction) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  frame(0.5f * kStep);
  EXPECT_NEAR(g_physics.fraction, 0.5f, 1e-4f);
  // A zero-length frame takes no step and leaves the fraction as it was.
  frame(0);
  EXPECT_NEAR(g_physics.fraction, 0.5f, 1e-4f);
  const auto [e, b] = bodyAt(0, 0, C2D_BODY_KINEMATIC);
  c2dPhysicsSetLinearVelocity(b, 60, 0);
  // At 1 unit per step, 0.25 s is 15 steps, so x ends near 15 instead of 600.
  frame(10);  // a long stall catches up at most 0.25 s: 15 steps of one unit
  EXPECT_NEAR(g_physics.bodies[b].current.x, 15, 1.01f);
  EXPECT_GE(g_physics.fraction, 0);
  EXPECT_LE(g_physics.fraction, 1);
}

TEST_F(Physics, BodyUnderRotatedScaledParentKeepsItsScreenPose) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const Entity2DId parent = c2dCreateEntity();
  c2dSetPosition(parent, 50, 20);
  c2dSetRotation(parent, 30);
  c2dSetScale(parent, 2, 2);
  const Entity2DId child = c2dCreateEntity();
  c2dSetParent(child, parent, false);
  c2dSetPosition(child, 10, 0);
  const auto before = worldPosition(child);
  // Creating the body keeps the child's world pose, not its local one.
  const Body2DId b = c2dPhysicsCreateBody(child, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(b, 5, 0, 0, 1, 0, 0, false);
  frames(3);
  EXPECT_POINT_NEAR(worldPosition(child), before[0], before[1], 1e-3f);
  EXPECT_NEAR(localTransform(child)[2], 0, 1e-3f);  // world 30° minus the parent's 30°
  EXPECT_NEAR(localTransform(child)[3], 1, 0);      // scale untouched

  // The world angle of 75 minus the parent's 30 leaves a local rotation of 45.
  c2dPhysicsSetTransform(b, 100, 100, 75);
  c2d_physicsSyncForRender();
  EXPECT_POINT_NEAR(worldPosition(child), 100, 100, 1e-3f);
  EXPECT_NEAR(localTransform(child)[2], 45, 1e-3f);
}

TEST_F(Physics, BodyOfDestroyedEntityNeverMovesTheEntityThatReusesItsId) {
  c2dPhysicsConfigure(0, -980, 100, 4);
  const auto [old, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(b, 5, 0, 0, 1, 0, 0, false);
  frames(2);
  // The body outlives its entity, and the new entity reuses the same id.
  c2dDestroyEntity(old);
  const Entity2DId reused = c2dCreateEntity();
  ASSERT_EQ(reused, old);
  c2dSetPosition(reused, 7, 7);
  frames(10);
  EXPECT_POINT_NEAR(position(reused), 7, 7, 0);
  // The body stays the script's to remove, and queries no longer name the id.
  EXPECT_TRUE(isLiveBody(b));
  const float y = g_physics.bodies[b].current.y;
  // A ray through the body's current height returns 0 in its second value, so the freed id is no
  // longer reported.
  EXPECT_EQ(raycast(0, y + 100, 0, y - 100)[1], 0);
  c2dPhysicsRemoveBody(b);
  EXPECT_FALSE(isLiveBody(b));
}

TEST_F(Physics, PushesTooStrongForTheBodysMassAreRefused) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  const auto [e, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  // The mass is about π · 1e-30 > 0. An impulse of 1000 would give a speed near 3e32, so such
  // pushes are refused.
  c2dPhysicsAddCircle(b, 1, 0, 0, 1e-30f, 0, 0, false);
  ASSERT_GT(g_physics.bodies[b].body->GetMass(), 0);
  c2dPhysicsApplyLinearImpulse(b, 1000, 0);
  c2dPhysicsApplyForce(b, 0, 1000);
  frames(2);
  EXPECT_POINT_NEAR(velocity(b), 0, 0, 0);
  EXPECT_POINT_NEAR(position(e), 0, 0, 0);
  // 1e-30 / (π · 1e-30) ≈ 0.32 units/s, a finite speed, so this impulse is applied.
  c2dPhysicsApplyLinearImpulse(b, 1e-30f, 0);  // within reach: applied
  frame();
  EXPECT_GT(velocity(b)[0], 0);
  EXPECT_TRUE(std::isfinite(position(e)[0]));
}

TEST_F(Physics, SubStepCountsBeyondTheCapStillStep) {
  // A sub-step count of INT32_MAX is accepted, and each frame still steps, so the body falls below
  // 0.
  c2dPhysicsConfigure(0, -980, 100, std::numeric_limits<int32_t>::max());
  const auto [e, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
  c2dPhysicsAddCircle(b, 5, 0, 0, 1, 0, 0, false);
  frames(2);
  EXPECT_LT(position(e)[1], 0);
}

}  // namespace
