// The fixed-step advance: kinematic motion, Bullet's step, speed limits, contact starts and ends
// found from the manifolds that began or stopped touching, and their delivery after the frame's
// steps and characters.
#include "physics_state.h"
#include "platform/print_line.h"
#include "platform/step_budget.h"

#include <LinearMath/btTransformUtil.h>

#include <algorithm>
#include <cmath>

namespace creator3d {
namespace physics {
namespace {

// Kinematic bodies move by the velocity they were given.
void moveKinematicBodies(PhysicsWorld& w) {
  for (BodyId id : w.kinematicBodies) {
    Body& body = *w.bodies.at(id);
    if (body.kinematicLinear.fuzzyZero() && body.kinematicAngular.fuzzyZero()) continue;
    btTransform next;
    btTransformUtil::integrateTransform(body.rigid->getWorldTransform(), body.kinematicLinear, body.kinematicAngular,
                                        kFixedStep, next);
    body.rigid->setWorldTransform(next);
  }
}

// After the step too: the solver may leave a body faster than it came in.
void limitSpeeds(PhysicsWorld& w) {
  for (auto& [id, body] : w.bodies) {
    if (body->motion == kDynamic && body->rigid->isActive()) limitSpeed(*body->rigid);
  }
}

// Dynamic before kinematic before static; the lower id first between equals.
bool reportsFirst(const Body& a, const Body& b) {
  if (a.motion != b.motion) return a.motion > b.motion;
  return a.id < b.id;
}

// The manifold's two bodies as a change of their contact; false for objects that are not bodies.
bool contactChangeOf(const btPersistentManifold& manifold, int delta, ContactChange& change) {
  const Body* a = bodyOf(manifold.getBody0());
  const Body* b = bodyOf(manifold.getBody1());
  if (a == nullptr || b == nullptr) return false;
  if (!reportsFirst(*a, *b)) std::swap(a, b);
  change = {(uint64_t{std::min(a->id, b->id)} << 32) | std::max(a->id, b->id), a->id, b->id, delta};
  return true;
}

// Pairs that started touching since the last step, then pairs that parted, each in key order. Two
// bodies touch when their manifold holds a contact point; a manifold that touched and went, as its
// pair was dropped, is a contact that ended unless another manifold of the same two bodies touches
// now (a pair dropped and made again).
void queueContactChanges(PhysicsState& s, PhysicsWorld& w) {
  ContactDispatcher& dispatcher = *w.dispatcher;
  std::vector<ContactChange>& changes = w.contactChanges;
  const int manifolds = dispatcher.getNumManifolds();
  for (int i = 0; i < manifolds; ++i) {
    const btPersistentManifold& manifold = *dispatcher.getManifoldByIndexInternal(i);
    const bool touching = manifold.getNumContacts() > 0;
    if (touching == dispatcher.touched(i)) continue;
    dispatcher.setTouched(i, touching);
    ContactChange change;
    if (contactChangeOf(manifold, touching ? 1 : -1, change)) changes.push_back(change);
  }
  if (changes.empty()) return;
  std::sort(changes.begin(), changes.end(), [](const ContactChange& x, const ContactChange& y) { return x.key < y.key; });
  // Each pair's changes summed: 1 started, -1 ended, 0 as it was.
  size_t kept = 0;
  for (size_t i = 0; i < changes.size();) {
    ContactChange net = changes[i];
    for (++i; i < changes.size() && changes[i].key == net.key; ++i) net.delta += changes[i].delta;
    if (net.delta != 0) changes[kept++] = net;
  }
  changes.resize(kept);
  // Events are delivered at the end of the frame's step, to the callback of that moment: without
  // one they would all be dropped.
  if (s.eventFunc == nullptr) {
    changes.clear();
    return;
  }
  std::lock_guard lock(s.eventMutex);
  for (const ContactChange& change : changes) {
    if (change.delta > 0) s.events.push_back({change.a, change.b, 0});
  }
  for (const ContactChange& change : changes) {
    if (change.delta < 0) s.events.push_back({change.a, change.b, 1});
  }
  changes.clear();
}

void fixedUpdate(PhysicsState& s, PhysicsWorld& w) {
  moveKinematicBodies(w);
  w.world->stepSimulation(kFixedStep, 0);
  limitSpeeds(w);
  queueContactChanges(s, w);
}

// The poses before and after the frame's steps, for blending.
void rollPoses(PhysicsWorld& w) {
  for (auto& [entity, record] : w.records) {
    if (!record.moving) continue;
    auto found = w.bodies.find(record.body);
    if (found == w.bodies.end()) continue;
    const btTransform& pose = found->second->rigid->getWorldTransform();
    record.previousPosition = record.currentPosition;
    record.previousRotation = record.currentRotation;
    record.currentPosition = pose.getOrigin();
    record.currentRotation = pose.getRotation();
  }
}

// Events whose bodies are gone by the time they are delivered are dropped; the callback may
// remove bodies, so each event is checked when its turn comes.
void deliverEvents(PhysicsState& s) {
  std::vector<ContactEvent> taken;
  {
    std::lock_guard lock(s.eventMutex);
    taken.swap(s.events);
  }
  for (const ContactEvent& event : taken) {
    // The callback may replace itself or go.
    if (s.eventFunc == nullptr) break;
    const Body* a = bodyAt(event.a);
    const Body* b = bodyAt(event.b);
    if (a == nullptr || b == nullptr) continue;
    s.eventFunc(a->entity, b->entity, event.kind);
  }
}

}  // namespace

void noteTouchingManifoldGone(const btPersistentManifold& manifold) {
  PhysicsWorld* w = state().world.get();
  ContactChange change;
  if (w != nullptr && contactChangeOf(manifold, -1, change)) w->contactChanges.push_back(change);
}

}  // namespace physics

using namespace physics;

bool physicsAdvances() {
  PhysicsWorld* w = world();
  if (w == nullptr) return false;
  if (declinesUntold()) return true;
  PhysicsState& s = state();
  for (const auto& [id, body] : w->bodies) {
    if (body->motion == kDynamic && body->rigid->isActive()) return true;
    // Written raw, a body that went to sleep is written once more at its final pose.
    if (!s.interpolate && body->motion == kDynamic && body->activeAtLastWrite) return true;
    if (body->motion == kKinematic && !(body->kinematicLinear.fuzzyZero() && body->kinematicAngular.fuzzyZero()))
      return true;
  }
  if (s.interpolate) {
    for (const auto& [entity, record] : w->records) {
      if (!record.moving) continue;
      if (record.writtenPosition != record.currentPosition || record.writtenRotation != record.currentRotation ||
          record.previousPosition != record.currentPosition || record.previousRotation != record.currentRotation)
        return true;
    }
  }
  for (const auto& [id, character] : s.characters) {
    if (!character->velocity.fuzzyZero()) return true;
  }
  std::lock_guard lock(s.eventMutex);
  return !s.events.empty();
}

void physicsStep(float dt) {
  PhysicsWorld* w = world();
  if (w == nullptr) return;
  PhysicsState& s = state();
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  w->accumulator += dt;
  if (w->accumulator < kFixedStep) {
    s.stepped = false;
    s.fraction = w->accumulator / kFixedStep;
  } else {
    // A frame begins no step that would take its steps past the budget, and drops the time left,
    // as past the fourth step: an overloaded world runs slower than real time instead of holding
    // the window.
    platform::FrameSteps steps(s.stepClock);
    bool room = true;
    int updates = 0;
    while (w->accumulator >= kFixedStep && updates < kMaxStepsPerFrame && room) {
      fixedUpdate(s, *w);
      w->accumulator -= kFixedStep;
      ++updates;
      room = steps.stepDone();
    }
    const bool overBudget = !room && w->accumulator >= kFixedStep;
    if (w->accumulator >= kFixedStep) {
      w->accumulator = 0;
      s.fraction = 0;
    } else {
      s.fraction = w->accumulator / kFixedStep;
    }
    if (w->realTime.noteFrame(overBudget || !steps.keptPace(kFixedStep)))
      platform::printErrorLine(platform::slowerThanRealTimeLine("3D physics", steps.longestStep(), steps.budget(),
                                                                w->realTime.count()));
    s.stepped = true;
    rollPoses(*w);
  }
  updateCharacters(dt);
  deliverEvents(s);
  tellStoppedDeclines();
  // Bodies and characters moved, woke or came to rest.
  noteWakeChange();
}

}  // namespace creator3d
