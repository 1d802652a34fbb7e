// The speed limit: bodies fall as v = g·t until 400 metres per second (400 × units per metre in
// world units), are held there, and at that speed still stop at a thick wall. One fixed step
// keeps its meaning: gravity, forces and events count per step of 1/60 s.
#include <cmath>

#include "physics_fixture.h"

using namespace engine2d;

namespace {

constexpr float kLimitMetres = 400;

class PhysicsSpeed : public Physics {};

TEST_F(PhysicsSpeed, FreeFallFollowsGravityUntilTheLimit) {
  struct Case {
    float unitsPerMeter;
    float gravityMetres;  // m/s², downwards
  };
  // Each reaches the limit within the fall: 400 / g seconds.
  const Case cases[] = {{1, 200}, {10, 250}, {32, 160}, {100, 400}, {0.5f, 1000}};
  for (const Case& c : cases) {
    const float g = c.gravityMetres * c.unitsPerMeter;  // world units per second squared
    const float limit = kLimitMetres * c.unitsPerMeter;
    c2dPhysicsConfigure(0, -g, c.unitsPerMeter, 4);
    const auto [e, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
    c2dPhysicsAddCircle(b, 0.25f * c.unitsPerMeter, 0, 0, 1, 0, 0, false);
    const int steps = static_cast<int>(std::ceil(kLimitMetres / c.gravityMetres * 60)) + 60;
    float previousY = 0;
    float lastSecondFall = 0;
    for (int n = 1; n <= steps; ++n) {
      frame();
      const float t = static_cast<float>(n) * kStep;
      const float expected = std::min(g * t, limit);
      const float vy = velocity(b)[1];
      ASSERT_NEAR(vy, -expected, 2e-3f * limit)
          << "units per metre " << c.unitsPerMeter << ", step " << n << ", t " << t;
      const float y = g_physics.bodies[b].current.y;
      if (n > steps - 60) lastSecondFall += previousY - y;
      previousY = y;
      if (g * t < limit) {
        // Before the limit the fall stays within one step's travel of ½·g·t².
        ASSERT_NEAR(y, -0.5f * g * t * t, g * t * kStep) << c.unitsPerMeter << ", step " << n;
      }
    }
    // Within a Box2D step gravity acts before the clamp that follows it: at most a quarter
    // step's worth of gravity beyond the limit.
    EXPECT_GE(lastSecondFall, limit * 0.999f) << c.unitsPerMeter;
    EXPECT_LE(lastSecondFall, limit + g * kStep / 4 + 1e-3f * limit)
        << "a second at the limit covers 400 m, at " << c.unitsPerMeter << " units per metre";
    (void)e;
  }
}

TEST_F(PhysicsSpeed, VelocitiesBeyondTheLimitAreClampedInTheNextStep) {
  struct Case {
    float unitsPerMeter;
    float vx, vy;  // metres per second as set
    float expectSpeed;
  };
  const Case cases[] = {{1, 1000, 0, 400},  {100, 0, -5000, 400}, {10, 300, 400, 400},
                        {20, 300, 0, 300},  {1, 399, 0, 399},     {4, -1e6f, 1e6f, 400}};
  for (const Case& c : cases) {
    c2dPhysicsConfigure(0, 0, c.unitsPerMeter, 4);
    const auto [e, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
    c2dPhysicsAddCircle(b, 0.5f * c.unitsPerMeter, 0, 0, 1, 0, 0, false);
    c2dPhysicsSetLinearVelocity(b, c.vx * c.unitsPerMeter, c.vy * c.unitsPerMeter);
    frame();
    const auto v = velocity(b);
    const float speed = std::hypot(v[0], v[1]) / c.unitsPerMeter;
    EXPECT_NEAR(speed, c.expectSpeed, 1e-3f * c.expectSpeed) << c.vx << ", " << c.vy;
    // The direction stays.
    EXPECT_NEAR(std::atan2(v[1], v[0]), std::atan2(c.vy, c.vx), 1e-4f) << c.vx << ", " << c.vy;
    // Moved by at most the limit's distance in the step.
    const float moved = std::hypot(g_physics.bodies[b].current.x, g_physics.bodies[b].current.y);
    EXPECT_LE(moved, kLimitMetres * c.unitsPerMeter * kStep * 1.001f);
    (void)e;
  }
}

TEST_F(PhysicsSpeed, KinematicBodiesKeepTheLimitToo) {
  c2dPhysicsConfigure(0, 0, 50, 4);
  const auto [e, b] = bodyAt(0, 0, C2D_BODY_KINEMATIC);
  c2dPhysicsSetLinearVelocity(b, 0, 1000 * 50);
  frames(60);
  EXPECT_NEAR(velocity(b)[1], 400 * 50, 0.5f);
  EXPECT_NEAR(position(e)[1], 400 * 50 * (59.0f / 60.0f), 50.0f);
}

TEST_F(PhysicsSpeed, AFastBodyStopsAtAThickWall) {
  for (const float upm : {1.0f, 30.0f, 100.0f}) {
    resetPhysics();
    g_physicsEvents.clear();
    c2dSetPhysicsEventCallback(recordPhysicsEvent);
    c2dPhysicsConfigure(0, 0, upm, 4);
    // A wall one metre thick whose face is 30 m ahead, and a ball of 0.25 m at the limit.
    const auto [wall, w] = bodyAt(30.5f * upm, 0, C2D_BODY_STATIC);
    c2dPhysicsAddBox(w, 0.5f * upm, 5 * upm, 0, 0, 1, 0, 0, false);
    const auto [ball, b] = bodyAt(0, 0, C2D_BODY_DYNAMIC);
    c2dPhysicsAddCircle(b, 0.25f * upm, 0, 0, 1, 0, 0, false);
    c2dPhysicsSetLinearVelocity(b, 2000 * upm, 0);
    frames(60);
    const float x = g_physics.bodies[b].current.x;
    EXPECT_LT(x, 30.0f * upm) << "stopped before the face, at " << upm << " units per metre";
    EXPECT_GT(x, 29.0f * upm) << "reached the wall, at " << upm << " units per metre";
    ASSERT_FALSE(g_physicsEvents.empty()) << upm;
    EXPECT_EQ(g_physicsEvents[0].kind, C2D_PHYSICS_CONTACT_BEGIN) << upm;
    (void)wall;
  }
}

TEST_F(PhysicsSpeed, ForceActsThroughTheWholeFixedStep) {
  c2dPhysicsConfigure(0, 0, 1, 4);
  const Body2DId b = bodyAt(0, 0, C2D_BODY_DYNAMIC).second;
  c2dPhysicsAddBox(b, 5, 5, 0, 0, 1, 0, 0, false);  // mass 100
  c2dPhysicsApplyForce(b, 600000, 0);                // 6000 units/s² for one step: +100 units/s
  frame();
  EXPECT_NEAR(velocity(b)[0], 100, 1e-2f);
  frame();
  EXPECT_NEAR(velocity(b)[0], 100, 1e-2f) << "the force is gone after its step";
}

}  // namespace
