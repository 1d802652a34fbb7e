// Physics tests start from empty tables and no world, and record delivered events.
#pragma once

#include <array>
#include <vector>

#include "engine2d_fixture.h"
#include "physics/physics_frame.h"
#include "physics/physics_state.h"

struct PhysicsEventRecord {
  int32_t a, b, kind;
  bool operator==(const PhysicsEventRecord&) const = default;
};

inline std::vector<PhysicsEventRecord> g_physicsEvents;

// A CPU clock that stands still: every step fits in a frame's budget, whatever the machine.
inline double stillClock() { return 0; }

inline void recordPhysicsEvent(int32_t a, int32_t b, int32_t kind) {
  g_physicsEvents.push_back({a, b, kind});
}

class Physics : public Engine2D {
 protected:
  static constexpr float kStep = 1.0f / 60.0f;

  void SetUp() override {
    Engine2D::SetUp();
    engine2d::resetPhysics();
    engine2d::g_physics.stepClock = &stillClock;
    g_physicsEvents.clear();
  }
  void TearDown() override {
    engine2d::resetPhysics();
    Engine2D::TearDown();
  }

  // One frame as the frame driver runs it: step, pose sync, then event delivery.
  static void frame(float dt = kStep) {
    engine2d::c2d_physicsStep(dt);
    engine2d::c2d_physicsSyncForRender();
    engine2d::c2d_flushPhysicsEvents();
  }
  static void frames(int n, float dt = kStep) {
    for (int i = 0; i < n; ++i) frame(dt);
  }

  // An entity at (x, y) with a body of that type.
  static std::pair<Entity2DId, Body2DId> bodyAt(float x, float y, int32_t type) {
    const Entity2DId e = c2dCreateEntity();
    c2dSetPosition(e, x, y);
    return {e, c2dPhysicsCreateBody(e, type)};
  }

  static std::array<float, 2> velocity(Body2DId b) {
    std::array<float, 2> out{-99, -99};
    c2dPhysicsGetLinearVelocity(b, out.data());
    return out;
  }
  static std::array<float, 7> raycast(float x1, float y1, float x2, float y2) {
    std::array<float, 7> out;
    out.fill(-99);
    c2dPhysicsRaycastClosest(out.data(), x1, y1, x2, y2);
    return out;
  }
  static int fixtureCount(Body2DId b) {
    int n = 0;
    for (const b2Fixture* f = engine2d::g_physics.bodies[b].body->GetFixtureList(); f;
         f = f->GetNext())
      ++n;
    return n;
  }
};
