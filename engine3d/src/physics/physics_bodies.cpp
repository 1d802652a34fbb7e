// Rigid bodies: creation on an entity's pose, removal, and the script's setters and getters.
#include "physics_shapes.h"
#include "physics_state.h"

#include <algorithm>
#include <cmath>

namespace creator3d {
namespace physics {
namespace {

// Bullet damps by v *= (1 - d)^dt; this d gives v *= 1 - kDamping * dt over each fixed step.
btScalar bulletDamping() {
  // Computed on first call and kept. (1 - d) raised to kFixedStep equals 1 - kDamping·kFixedStep.
  static const btScalar damping =
      static_cast<btScalar>(1.0 - std::pow(1.0 - double{kDamping} * kFixedStep, 1.0 / kFixedStep));
  return damping;
}

// Bullet pairs two objects only if each one's group is in the other's mask.
int groupOf(MotionType motion, bool queryOnly) {
  if (queryOnly) return kQueryGroup;
  return motion == kStatic ? kStaticGroup : kMovingGroup;
}

// A static body lets in only moving bodies, so two static bodies never pair. A query-only body's
// mask of 0 lets in nothing.
int maskOf(MotionType motion, bool queryOnly) {
  if (queryOnly) return 0;
  return motion == kStatic ? kMovingGroup : (kStaticGroup | kMovingGroup);
}

// Returns 0 on refusal: a null shape, a motion type out of range, a non-finite mass, no world, a
// full world, a crowded spot, or a dynamic body without a positive mass. Otherwise returns a new
// id from nextBodyId.
BodyId createBody(EntityId entity, const ShapeRef& shape, int32_t motionType, float mass, bool isSensor,
                  bool queryOnly) {
  if (shape == nullptr || motionType < kStatic || motionType > kDynamic || !std::isfinite(mass)) return 0;
  PhysicsWorld* w = ensureWorld();
  if (w == nullptr || w->bodies.size() >= w->capacity) return 0;
  const EntityPose pose = entityPose(entity);
  // The crowding test runs before anything is built, so a refusal leaves no trace but the note.
  if (spotCrowded(*w, pose.position, boxKindOf(motionType, isSensor, queryOnly), nullptr)) {
    noteDeclinedPlacement();
    return 0;
  }
  // A query-only body is always static, whatever motion type is asked for.
  const MotionType motion = queryOnly ? kStatic : static_cast<MotionType>(motionType);
  btScalar bodyMass = 0;
  btVector3 inertia(0, 0, 0);
  if (motion == kDynamic) {
    // A mass of zero or less is replaced by kDensity times the shape's volume. Static and
    // kinematic bodies keep mass 0 and zero inertia.
    bodyMass = mass > 0 ? mass : kDensity * shape->volume;
    // A dynamic body needs a mass: a point-sized sphere without one is refused.
    if (!(bodyMass > 0) || !std::isfinite(bodyMass)) return 0;
    shape->shape->calculateLocalInertia(bodyMass, inertia);
  }
  // With no motion state given, the body's pose comes from m_startWorldTransform.
  btRigidBody::btRigidBodyConstructionInfo info(bodyMass, nullptr, shape->shape.get(), inertia);
  info.m_startWorldTransform = btTransform(pose.rotation, pose.position);
  info.m_friction = kFriction;
  info.m_restitution = kRestitution;
  info.m_linearDamping = bulletDamping();
  info.m_angularDamping = bulletDamping();

  auto body = std::make_unique<Body>();
  PhysicsState& s = state();
  body->id = s.nextBodyId++;
  body->entity = entity;
  body->motion = motion;
  body->sensor = isSensor;
  body->queryOnly = queryOnly;
  body->shape = shape;
  body->rigid = std::make_unique<btRigidBody>(info);
  btRigidBody& rigid = *body->rigid;
  // The user pointer leads from Bullet's object back to the Body. The Body is heap-owned through
  // w->bodies, so the pointer holds while the entry does.
  rigid.setUserPointer(body.get());
  int flags = rigid.getCollisionFlags();
  if (motion == kKinematic) {
    // The kinematic flag replaces the static one, and Bullet never puts the body to sleep.
    flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    rigid.setActivationState(DISABLE_DEACTIVATION);
  }
  // A sensor still gets contacts, but they push nothing.
  if (isSensor) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
  rigid.setCollisionFlags(flags);
  w->world->addRigidBody(&rigid, groupOf(motion, queryOnly), maskOf(motion, queryOnly));
  if (motion == kDynamic) rigid.activate(true);

  const BodyId id = body->id;
  if (motion == kKinematic) w->kinematicBodies.insert(id);
  w->bodiesOfEntity[entity].push_back(id);
  // The record is keyed by entity, so a second body on the same entity resets it to name the new
  // body.
  BodyRecord& record = w->records[entity];
  record = BodyRecord{};
  record.entity = entity;
  record.body = id;
  record.scale = pose.scale;
  // Static and query-only bodies are marked as not moving.
  record.moving = !queryOnly && motion != kStatic;
  record.previousPosition = record.currentPosition = pose.position;
  record.previousRotation = record.currentRotation = pose.rotation;
  // The entity already stands there.
  record.writtenPosition = pose.position;
  record.writtenRotation = pose.rotation;
  w->bodies.emplace(id, std::move(body));
  noteWakeChange();
  return id;
}

}  // namespace

// An unknown id does nothing. Bullet gives up the body before the map entry, which owns it, is
// erased.
void removeBodyNow(PhysicsWorld& w, BodyId id) {
  auto found = w.bodies.find(id);
  if (found == w.bodies.end()) return;
  noteWakeChange();
  Body& body = *found->second;
  w.world->removeRigidBody(body.rigid.get());
  w.kinematicBodies.erase(id);
  const EntityId entity = body.entity;
  auto listed = w.bodiesOfEntity.find(entity);
  if (listed != w.bodiesOfEntity.end()) {
    // The entity's list is dropped once its last id leaves.
    std::erase(listed->second, id);
    if (listed->second.empty()) w.bodiesOfEntity.erase(listed);
  }
  // The entity's record goes whichever body it names.
  w.records.erase(entity);
  // Erasing destroys the Body and its btRigidBody, which Bullet no longer references.
  w.bodies.erase(found);
}

}  // namespace physics

using namespace physics;

BodyId physicsCreateBody(EntityId entity, ShapeId shape, int32_t motionType, float mass, bool isSensor,
                         bool queryOnly) {
  return createBody(entity, shapeAt(shape), motionType, mass, isSensor, queryOnly);
}

BodyId physicsCreateBox(EntityId entity, float hx, float hy, float hz, int32_t motionType, float mass) {
  // Builds a new box shape for each body.
  return createBody(entity, makeBox(hx, hy, hz), motionType, mass, false, false);
}

BodyId physicsCreateSphere(EntityId entity, float radius, int32_t motionType, float mass) {
  return createBody(entity, makeSphere(radius), motionType, mass, false, false);
}

BodyId physicsCreateCylinder(EntityId entity, float halfHeight, float radius, int32_t motionType, float mass) {
  return createBody(entity, makeCylinder(halfHeight, radius), motionType, mass, false, false);
}

void physicsSetPickable(BodyId id, bool pickable) {
  if (Body* body = bodyAt(id)) body->pickable = pickable;
}

// Ignored for unknown ids, static bodies and non-finite input; the speed is capped at
// kMaxLinearSpeed. A kinematic body keeps the value in kinematicLinear, which the getter reports.
void physicsSetLinearVelocity(BodyId id, float vx, float vy, float vz) {
  Body* body = bodyAt(id);
  if (body == nullptr || body->motion == kStatic || !allFinite({vx, vy, vz})) return;
  const btVector3 velocity = clampedLength(btVector3(vx, vy, vz), kMaxLinearSpeed);
  if (body->motion == kKinematic) body->kinematicLinear = velocity;
  body->rigid->setLinearVelocity(velocity);
  // A zero velocity does not wake a sleeping body.
  if (!velocity.fuzzyZero()) body->rigid->activate(true);
  noteWakeChange();
}

// Reports zero for unknown ids and static bodies. A kinematic body reports the stored velocity,
// not Bullet's.
void physicsGetLinearVelocity(BodyId id, float* out3) {
  if (out3 == nullptr) return;
  const Body* body = bodyAt(id);
  btVector3 velocity(0, 0, 0);
  if (body != nullptr && body->motion == kKinematic) velocity = body->kinematicLinear;
  if (body != nullptr && body->motion == kDynamic) velocity = body->rigid->getLinearVelocity();
  out3[0] = velocity.x();
  out3[1] = velocity.y();
  out3[2] = velocity.z();
}

void physicsApplyImpulse(BodyId id, float ix, float iy, float iz) {
  Body* body = bodyAt(id);
  // Only dynamic bodies take impulses.
  if (body == nullptr || body->motion != kDynamic || !allFinite({ix, iy, iz})) return;
  body->rigid->applyCentralImpulse(btVector3(ix, iy, iz));
  body->rigid->activate(true);
  noteWakeChange();
}

void physicsSetBodyPosition(BodyId id, float x, float y, float z) {
  Body* body = bodyAt(id);
  if (body == nullptr || !allFinite({x, y, z})) return;
  btRigidBody& rigid = *body->rigid;
  // The body's own box is left out of the crowding count. A refused move leaves the body where it
  // was.
  if (spotCrowded(*world(), btVector3(x, y, z), boxKindOf(body->motion, body->sensor, body->queryOnly), &rigid)) {
    noteDeclinedPlacement();
    return;
  }
  // Only the origin changes, and the rotation is kept.
  btTransform moved = rigid.getWorldTransform();
  moved.setOrigin(btVector3(x, y, z));
  rigid.setWorldTransform(moved);
  // A teleport, not a motion: a kinematic body takes no velocity from it.
  rigid.setInterpolationWorldTransform(moved);
  // The broad phase sees the new box at once rather than at the next step.
  world()->world->updateSingleAabb(&rigid);
  if (body->motion != kStatic) rigid.activate(true);
  noteWakeChange();
}

void physicsRemoveBody(BodyId id) {
  // Without a world there is nothing to remove.
  if (PhysicsWorld* w = world()) removeBodyNow(*w, id);
}

}  // namespace creator3d
