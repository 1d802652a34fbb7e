// The world's lifetime and its fixed-step clock, and the delivery of the queued events.
#include <algorithm>
#include <cmath>

#include "c2d.h"
#include "change_count.h"
#include "physics_crowding.h"
#include "physics_events.h"
#include "physics_frame.h"
#include "physics_move_bound.h"
#include "physics_state.h"
#include "platform/print_line.h"
#include "platform/step_budget.h"
#include "tables.h"

namespace engine2d {

namespace {

std::vector<PhysEvent> g_delivering;  // reused: the batch being handed to the callback

Pose2 bodyPose(const b2Body* body) {
  const b2Transform& xf = body->GetTransform();
  return Pose2{toUnits(xf.p.x), toUnits(xf.p.y), std::atan2(xf.q.s, xf.q.c)};
}

// Box2D 2.4 takes solver iterations where later versions take sub-steps: each sub-step is worth
// two velocity iterations, so the default of 4 gives Box2D's recommended 8 per fixed step. They
// are shared among the fixed step's Box2D steps; with fewer than two position iterations each,
// tall stacks lean.
int32_t subSteps() { return std::clamp(g_physics.subSteps, 1, kMaxSubStepsForIterations); }
int32_t shareOfFixedStep(int32_t iterations, int32_t least) {
  return std::max(least, (iterations + kBox2DStepsPerFixedStep - 1) / kBox2DStepsPerFixedStep);
}
int32_t velocityIterations() { return shareOfFixedStep(2 * subSteps(), 1); }
int32_t positionIterations() { return shareOfFixedStep(subSteps(), 2); }

// Holds every moving body to the speed limit, keeping its direction. In doubles: a velocity
// pushed near the float range would square to infinity.
void clampSpeeds() {
  for (PhysBody& b : g_physics.bodies) {
    if (!b.alive || !b.moving || !b.body->IsAwake()) continue;
    const b2Vec2 v = b.body->GetLinearVelocity();
    const double speed = std::hypot(static_cast<double>(v.x), static_cast<double>(v.y));
    if (!(speed > kMaxSpeed)) continue;
    const auto scale = static_cast<float>(kMaxSpeed / speed);
    b.body->SetLinearVelocity(b2Vec2(v.x * scale, v.y * scale));
  }
}

// One fixed step as Box2D steps. Forces given for the fixed step act through all of them.
void stepWorld() {
  b2World& world = *g_physics.world;
  const float h = kFixedStep / kBox2DStepsPerFixedStep;
  clampSpeeds();
  for (int32_t i = 0; i < kBox2DStepsPerFixedStep; ++i) {
    boundMovesBeforeStep(h);
    world.Step(h, velocityIterations(), positionIterations());
    boundMovesAfterStep();
    clampSpeeds();
  }
  world.ClearForces();
  for (PhysBody& b : g_physics.bodies) b.force.SetZero();
}

// One fixed step: Box2D's steps, then the sensor overlaps, the events and the poses after it.
void fixedStep() {
  PhysicsState& p = g_physics;
  for (PhysBody& b : p.bodies)
    if (b.alive && b.moving) b.previous = b.current;
  beginStepContacts();
  stepWorld();
  updateSensorOverlaps();
  queueStepEvents();
  for (PhysBody& b : p.bodies)
    if (b.alive && b.moving) b.current = bodyPose(b.body);
}

}  // namespace

void c2d_physicsStep(float dt) {
  PhysicsState& p = g_physics;
  if (!p.world) return;
  // The frame driver passes a limited dt; NaN must still not poison the accumulator for good.
  if (!(dt > 0)) dt = 0;
  p.accumulator = std::min(p.accumulator + dt, kMaxAccumulated);
  if (p.accumulator >= kFixedStep) {
    // A frame begins no step that would take its steps past the budget, and drops the time left:
    // an overloaded world runs slower than real time instead of holding the window.
    platform::FrameSteps steps(p.stepClock);
    bool room = true;
    while (p.accumulator >= kFixedStep && room) {
      fixedStep();
      p.accumulator -= kFixedStep;
      room = steps.stepDone();
    }
    const bool dropped = p.accumulator >= kFixedStep;
    if (dropped) p.accumulator = 0;
    if (p.realTime.noteFrame(dropped || !steps.keptPace(kFixedStep)))
      platform::printErrorLine(platform::slowerThanRealTimeLine("2D physics", steps.longestStep(), steps.budget(),
                                                                p.realTime.count()));
  }
  p.fraction = p.accumulator / kFixedStep;
  // Bodies woke, moved or fell asleep.
  noteWakeChange();
  tellStoppedDeclines();
}

bool c2d_physicsAdvances() {
  const PhysicsState& p = g_physics;
  if (!p.world) return false;
  if (!p.queue.empty() || declinesUntold()) return true;
  for (const PhysBody& b : p.bodies) {
    if (!b.alive || !b.moving) continue;
    if (b.body->IsAwake() && b.body->IsEnabled()) return true;
    const bool settled =
        b.previous.x == b.current.x && b.previous.y == b.current.y && b.previous.angle == b.current.angle;
    if (!settled && isLiveEntity(b.entity)) return true;
  }
  return false;
}

void c2d_flushPhysicsEvents() {
  if (g_physics.queue.empty()) return;
  noteWakeChange();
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
  noteChange();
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
  resetCrowding();
  const b2Vec2 gravity = areSane({gx, gy}) ? toMeters(gx, gy) : b2Vec2(0, 0);
  p.world = std::make_unique<b2World>(gravity);
  p.world->SetContactListener(physicsContactListener());
  p.world->SetContactFilter(physicsContactFilter());
  p.world->SetAutoClearForces(false);  // cleared after each fixed step's last Box2D step
  p.subSteps = subSteps >= 1 ? subSteps : 4;
  p.accumulator = 0;
  p.realTime.restart();
}

void c2dSetPhysicsEventCallback(C2DPhysicsEventCallback callback) { g_physics.callback = callback; }

}  // extern "C"
