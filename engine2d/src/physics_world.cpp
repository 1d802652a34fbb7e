// The world's lifetime and its fixed-step clock, and the delivery of the queued events.
#include <algorithm>
#include <cmath>

#include "c2d.h"
#include "physics_events.h"
#include "physics_frame.h"
#include "physics_state.h"

namespace engine2d {

namespace {

std::vector<PhysEvent> g_delivering;  // reused: the batch being handed to the callback

Pose2 bodyPose(const b2Body* body) {
  const b2Transform& xf = body->GetTransform();
  return Pose2{toUnits(xf.p.x), toUnits(xf.p.y), std::atan2(xf.q.s, xf.q.c)};
}

// Box2D 2.4 takes solver iterations where later versions take sub-steps: each sub-step is worth
// two velocity iterations, so the default of 4 gives Box2D's recommended 8.
int32_t velocityIterations() {
  return 2 * std::clamp(g_physics.subSteps, 1, kMaxSubStepsForIterations);
}
int32_t positionIterations() {
  return std::max(3, std::clamp(g_physics.subSteps, 1, kMaxSubStepsForIterations));
}

}  // namespace

void c2d_physicsStep(float dt) {
  PhysicsState& p = g_physics;
  if (!p.world) return;
  // The frame driver passes a limited dt; NaN must still not poison the accumulator for good.
  if (!(dt > 0)) dt = 0;
  p.accumulator = std::min(p.accumulator + dt, kMaxAccumulated);
  while (p.accumulator >= kFixedStep) {
    for (PhysBody& b : p.bodies)
      if (b.alive && b.moving) b.previous = b.current;
    p.world->Step(kFixedStep, velocityIterations(), positionIterations());
    updateSensorOverlaps();
    queueStepEvents();
    for (PhysBody& b : p.bodies)
      if (b.alive && b.moving) b.current = bodyPose(b.body);
    p.accumulator -= kFixedStep;
  }
  p.fraction = p.accumulator / kFixedStep;
}

void c2d_flushPhysicsEvents() {
  if (g_physics.queue.empty()) return;
  // Swapped out first, so a callback that reconfigures the world or removes bodies (and so
  // queues or clears events) cannot disturb the batch being delivered.
  g_delivering.swap(g_physics.queue);
  for (const PhysEvent& ev : g_delivering) {
    // Read again before every event: a callback may replace or clear the registration.
    if (C2DPhysicsEventCallback cb = g_physics.callback) cb(ev.entityA, ev.entityB, ev.kind);
  }
  g_delivering.clear();
}

}  // namespace engine2d

using namespace engine2d;

extern "C" {

bool c2dPhysicsHasSupport(void) { return true; }

void c2dPhysicsConfigure(float gx, float gy, float unitsPerMeter, int32_t subSteps) {
  PhysicsState& p = g_physics;
  if (p.world) {
    p.world->SetContactListener(nullptr);
    p.world.reset();  // frees every body and shape
  }
  // A non-finite or extreme scale would turn conversions into NaN or infinities.
  p.unitsPerMeter = unitsPerMeter > 0 && std::isfinite(unitsPerMeter)
                        ? std::clamp(unitsPerMeter, kMinUnitsPerMeter, kMaxUnitsPerMeter)
                        : 1.0f;
  p.bodies.clear();
  p.freeBodies.clear();
  p.shapes.clear();
  p.freeShapes.clear();
  p.queue.clear();
  resetPhysicsEvents();
  const b2Vec2 gravity = areSane({gx, gy}) ? toMeters(gx, gy) : b2Vec2(0, 0);
  p.world = std::make_unique<b2World>(gravity);
  p.world->SetContactListener(physicsContactListener());
  p.subSteps = subSteps >= 1 ? subSteps : 4;
  p.accumulator = 0;
}

void c2dSetPhysicsEventCallback(C2DPhysicsEventCallback callback) { g_physics.callback = callback; }

}  // extern "C"
