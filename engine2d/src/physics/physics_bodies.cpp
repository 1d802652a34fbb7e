// Body slots bound to entities: creation with id reuse (last removed first), removal, and the
// velocity, force and setting calls.
#include <cmath>

#include "c2d.h"
#include "change_count.h"
#include "physics_crowding.h"
#include "physics_events.h"
#include "physics_frame.h"
#include "physics_state.h"
#include "tables.h"
#include "world_matrix.h"

namespace engine2d {

namespace {

int32_t allocBodySlot() {
  PhysicsState& p = g_physics;
  if (!p.freeBodies.empty()) {
    const int32_t id = p.freeBodies.back();
    p.freeBodies.pop_back();
    return id;
  }
  if (p.bodies.empty()) p.bodies.emplace_back();  // dummy slot 0
  p.bodies.emplace_back();
  return static_cast<int32_t>(p.bodies.size() - 1);
}

b2Body* liveBody(int32_t id) { return isLiveBody(id) ? g_physics.bodies[id].body : nullptr; }

// Whether pushing the body with v (metres, already scaled by the time it acts) stays within the
// velocity change Box2D can take.
bool changeIsBounded(const b2Body* body, const b2Vec2& v, float seconds) {
  const double mass = body->GetMass();
  if (!(mass > 0)) return true;  // Box2D does not move a body without mass
  const double dv = std::hypot(static_cast<double>(v.x), static_cast<double>(v.y)) / mass * seconds;
  return dv <= kMaxVelocityChange;
}

}  // namespace

void physicsForgetEntity(int32_t entity) {
  if (entity < 1) return;
  for (PhysBody& b : g_physics.bodies) {
    if (!b.alive || b.entity != entity) continue;
    b.entity = 0;
    // Events and queries name the shapes' entity; a reused id must not be named for them.
    for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext())
      if (const int32_t shape = shapeIdOf(f); shape != 0) g_physics.shapes[shape].entity = 0;
  }
}

}  // namespace engine2d

using namespace engine2d;

extern "C" {

Body2DId c2dPhysicsCreateBody(Entity2DId entity, int32_t type) {
  noteChange();
  if (!g_physics.world || !isLiveEntity(entity)) return 0;
  const Mat23 world = entityWorldMatrix(entity);
  const Pose2 pose{world.tx, world.ty, std::atan2(world.b, world.a)};
  // Box2D asserts on a non-finite pose; such an entity gets no body.
  if (!areSane({pose.x, pose.y, pose.angle}) || !withinHuge(toMeters(pose.x, pose.y))) return 0;

  b2BodyDef def;
  def.type = type == C2D_BODY_DYNAMIC     ? b2_dynamicBody
             : type == C2D_BODY_KINEMATIC ? b2_kinematicBody
                                          : b2_staticBody;
  def.position = toMeters(pose.x, pose.y);
  def.angle = pose.angle;
  def.userData.pointer = static_cast<uintptr_t>(entity);
  const int32_t id = allocBodySlot();
  PhysBody& b = g_physics.bodies[id];
  b.body = g_physics.world->CreateBody(&def);
  b.entity = entity;
  b.alive = true;
  b.moving = def.type != b2_staticBody;
  b.previous = b.current = pose;
  return id;
}

void c2dPhysicsRemoveBody(Body2DId body) {
  noteChange();
  if (!isLiveBody(body)) return;
  PhysicsState& p = g_physics;
  PhysBody& b = p.bodies[body];
  endSensorOverlapsOfBody(body);
  // Collect the logical shapes first: destroying the body reports the ends of its touching
  // contacts, which still read the shapes' entities.
  std::vector<int32_t> shapes;
  for (b2Fixture* f = b.body->GetFixtureList(); f; f = f->GetNext()) {
    const int32_t shape = shapeIdOf(f);
    if (shape != 0 && (shapes.empty() || shapes.back() != shape)) shapes.push_back(shape);
  }
  p.world->DestroyBody(b.body);
  for (int32_t shape : shapes) {
    if (!p.shapes[shape].alive) continue;  // a capsule's fixtures may not be adjacent
    p.shapes[shape] = LogicalShape{};
    forgetSensorOverlaps(shape);
    p.freeShapes.push_back(shape);
  }
  b = PhysBody{};
  p.freeBodies.push_back(body);
}

void c2dPhysicsSetLinearVelocity(Body2DId body, float vx, float vy) {
  noteChange();
  if (b2Body* b = liveBody(body); b && areSane({vx, vy})) b->SetLinearVelocity(toMeters(vx, vy));
}

void c2dPhysicsGetLinearVelocity(Body2DId body, float* out) {
  if (!out) return;
  out[0] = out[1] = 0;
  if (b2Body* b = liveBody(body)) {
    const b2Vec2 v = b->GetLinearVelocity();
    out[0] = toUnits(v.x);
    out[1] = toUnits(v.y);
  }
}

void c2dPhysicsSetAngularVelocity(Body2DId body, float w) {
  noteChange();
  if (b2Body* b = liveBody(body); b && areSane({w})) b->SetAngularVelocity(w);
}

void c2dPhysicsApplyLinearImpulse(Body2DId body, float ix, float iy) {
  noteChange();
  b2Body* b = liveBody(body);
  if (!b || !areSane({ix, iy})) return;
  const b2Vec2 impulse = toMeters(ix, iy);
  if (changeIsBounded(b, impulse, 1)) b->ApplyLinearImpulseToCenter(impulse, true);
}

void c2dPhysicsApplyForce(Body2DId body, float fx, float fy) {
  noteChange();
  b2Body* b = liveBody(body);
  if (!b || !areSane({fx, fy})) return;
  const b2Vec2 force = toMeters(fx, fy);
  if (!changeIsBounded(b, force, kFixedStep)) return;
  b->ApplyForceToCenter(force, true);
  // Box2D keeps it only on an awake dynamic body; the move bound foresees it there.
  if (b->GetType() == b2_dynamicBody && b->IsAwake()) g_physics.bodies[body].force += force;
}

void c2dPhysicsSetTransform(Body2DId body, float x, float y, float degrees) {
  noteChange();
  if (!isLiveBody(body)) return;
  const float angle = degrees * kDegreesToRadians;
  if (!areSane({x, y, angle}) || !withinHuge(toMeters(x, y))) return;
  PhysBody& b = g_physics.bodies[body];
  if (b.body->IsEnabled() && !admitBodyAt(b.body, b2Transform(toMeters(x, y), b2Rot(angle)))) {
    noteDeclinedMove();
    return;
  }
  b.body->SetTransform(toMeters(x, y), angle);
  // A sleeping body would keep the touches of the place it left.
  if (b.moving) b.body->SetAwake(true);
  // Box2D 2.4 pairs moved proxies only at the end of the next step, one step after later
  // versions do; pairing now lets a touch at the new place begin in the next step.
  const_cast<b2ContactManager&>(g_physics.world->GetContactManager()).FindNewContacts();
  // What was pending is paired now, not in the next step.
  pendingPaired();
  // Both poses, so the next frames do not blend across the jump.
  b.previous = b.current = Pose2{x, y, angle};
}

void c2dPhysicsSetFixedRotation(Body2DId body, bool fixed) {
  noteChange();
  if (b2Body* b = liveBody(body)) b->SetFixedRotation(fixed);
}

void c2dPhysicsSetGravityScale(Body2DId body, float scale) {
  noteChange();
  if (b2Body* b = liveBody(body); b && areSane({scale})) b->SetGravityScale(scale);
}

void c2dPhysicsSetLinearDamping(Body2DId body, float damping) {
  noteChange();
  // Negative damping would feed energy in without bound.
  if (b2Body* b = liveBody(body); b && areSane({damping}) && damping >= 0)
    b->SetLinearDamping(damping);
}

void c2dPhysicsSetBullet(Body2DId body, bool bullet) {
  noteChange();
  if (b2Body* b = liveBody(body)) b->SetBullet(bullet);
}

void c2dPhysicsSetEnabled(Body2DId body, bool enabled) {
  noteChange();
  b2Body* b = liveBody(body);
  if (b == nullptr) return;
  if (enabled && !b->IsEnabled() && !admitBodyAt(b, b->GetTransform())) {
    noteDeclinedMove();
    return;
  }
  b->SetEnabled(enabled);
}

}  // extern "C"
