// Poses between entities and bodies: an entity's world matrix split for a new body or character,
// and body poses written back into entity transforms, blended or raw.
#include "entity_access.h"
#include "physics_state.h"

#include <filament/Engine.h>

#include <cmath>

namespace creator3d {
namespace physics {
namespace {

// Squared, so positions closer than 1e-4 m (0.1 mm) count as unmoved; kStillDot does the same for
// two rotations through their quaternions' dot product, and kLinearBlendBelow is how near 1 that
// dot must be before the blend stays linear.
constexpr double kStillDistance2 = 0.00000001;
constexpr double kStillDot = 0.999999;
constexpr double kLinearBlendBelow = 0.0001;

// Spherical interpolation along the shorter arc, a plain blend when the two are very close.
btQuaternion blendRotation(const btQuaternion& from, btQuaternion to, double a) {
  // A quaternion and its negation are the same rotation, so flipping `to` when the dot is negative
  // keeps the angle between them at or under 90 degrees of quaternion arc.
  double dot = from.dot(to);
  if (dot < 0) {
    to = -to;
    dot = -dot;
  }
  double wFrom = 1 - a, wTo = a;
  // Near dot 1 the sine below tends to zero, so the plain weights avoid dividing by almost
  // nothing; for dot 0 and a = 0.5 the angle is pi/2 and both weights are sin(pi/4), about 0.707,
  // giving a unit result.
  if (1 - dot > kLinearBlendBelow) {
    const double angle = std::acos(std::min(dot, 1.0));
    const double sine = std::sin(angle);
    wFrom = std::sin((1 - a) * angle) / sine;
    wTo = std::sin(a * angle) / sine;
  }
  btQuaternion blended(static_cast<btScalar>(wFrom * from.x() + wTo * to.x()),
                       static_cast<btScalar>(wFrom * from.y() + wTo * to.y()),
                       static_cast<btScalar>(wFrom * from.z() + wTo * to.z()),
                       static_cast<btScalar>(wFrom * from.w() + wTo * to.w()));
  // Normalizing removes the rounding of the weighted sum; a zero-length sum falls back to `from`.
  return blended.length2() > 0 ? blended.normalized() : from;
}

btVector3 blendPosition(const btVector3& from, const btVector3& to, double a) {
  // Computed in double as p + (c - p) * a, so a = 0 gives `from` and a = 1 gives `to`.
  const auto mix = [a](btScalar p, btScalar c) { return static_cast<btScalar>(p + (double{c} - p) * a); };
  return btVector3(mix(from.x(), to.x()), mix(from.y(), to.y()), mix(from.z(), to.z()));
}

// Shows each moving record between its previous and current step pose at s.fraction, and stores
// what it wrote so a record at rest is written only when its final pose differs from the last one
// shown.
void writeInterpolated(PhysicsState& s, PhysicsWorld& w) {
  for (auto& [entity, record] : w.records) {
    if (!record.moving) continue;
    const bool still = (record.currentPosition - record.previousPosition).length2() < kStillDistance2 &&
                       record.previousRotation.dot(record.currentRotation) > kStillDot;
    btVector3 position = record.currentPosition;
    btQuaternion rotation = record.currentRotation;
    if (still) {
      // A body that came to rest (or was placed) is shown at its final pose, once.
      if (position == record.writtenPosition && rotation == record.writtenRotation) continue;
    } else {
      position = blendPosition(record.previousPosition, record.currentPosition, s.fraction);
      rotation = blendRotation(record.previousRotation, record.currentRotation, s.fraction);
    }
    writeWorldTransform(entity, position, rotation, record.scale);
    record.writtenPosition = position;
    record.writtenRotation = rotation;
  }
}

// Writes Bullet's current pose with no blending, using the record's scale or 1 when the entity has
// no record.
void writeRaw(PhysicsWorld& w) {
  for (auto& [id, body] : w.bodies) {
    if (body->motion == kStatic) continue;
    // A body that went to sleep in this frame's steps is written once more at its final pose.
    const bool active = body->rigid->isActive();
    // Skips only bodies inactive now and at the last write; the flag is updated before writing so
    // a body that just slept is written this once.
    if (!active && !body->activeAtLastWrite) continue;
    body->activeAtLastWrite = active;
    auto record = w.records.find(body->entity);
    const btVector3 scale = record == w.records.end() ? btVector3(1, 1, 1) : record->second.scale;
    const btTransform& pose = body->rigid->getWorldTransform();
    writeWorldTransform(body->entity, pose.getOrigin(), pose.getRotation(), scale);
  }
}

}  // namespace

// The matrix is column-major: columns 0 to 2 hold the scaled axes and elements 12 to 14 the
// translation. Each column's length is its scale and dividing by it leaves the rotation basis, so
// a column (0, 2, 0) gives scale 2 and axis (0, 1, 0); a zero column stays zero instead of
// dividing by zero.
EntityPose entityPose(EntityId entity) {
  EntityPose pose;
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance) return pose;
  const Matrix m = fromMat4(layer().engine->getTransformManager().getWorldTransform(*instance));
  btMatrix3x3 basis;
  double lengths[3];
  for (int c = 0; c < 3; ++c) {
    const double x = m[c * 4], y = m[c * 4 + 1], z = m[c * 4 + 2];
    lengths[c] = std::sqrt(x * x + y * y + z * z);
    const double inverse = lengths[c] > 0 ? 1 / lengths[c] : 0;
    for (int r = 0; r < 3; ++r) basis[r][c] = static_cast<btScalar>(m[c * 4 + r] * inverse);
  }
  btQuaternion rotation;
  basis.getRotation(rotation);
  // A zero-length quaternion from a degenerate basis becomes the identity.
  pose.rotation = rotation.length2() > 0 ? rotation.normalized() : btQuaternion::getIdentity();
  pose.scale = btVector3(static_cast<btScalar>(lengths[0]), static_cast<btScalar>(lengths[1]),
                         static_cast<btScalar>(lengths[2]));
  pose.position = btVector3(m[12], m[13], m[14]);
  return pose;
}

// Builds the world matrix with each rotation column times its scale, then under a parent
// multiplies by the inverse of the parent's world matrix so the local transform set yields that
// world matrix; when the parent's matrix has no inverse nothing is written.
void writeWorldTransform(EntityId entity, const btVector3& position, const btQuaternion& rotation,
                         const btVector3& scale) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance) return;
  const btMatrix3x3 basis(rotation);
  Matrix m = identityMatrix();
  for (int c = 0; c < 3; ++c)
    for (int r = 0; r < 3; ++r) m[c * 4 + r] = basis[r][c] * scale[c];
  m[12] = position.x();
  m[13] = position.y();
  m[14] = position.z();
  noteFrameChange();
  filament::TransformManager& transforms = layer().engine->getTransformManager();
  const utils::Entity parent = transforms.getParent(*instance);
  if (!parent.isNull()) {
    const std::optional<Matrix> inverse = affineInverse(fromMat4(transforms.getWorldTransform(transforms.getInstance(parent))));
    if (!inverse) return;
    m = multiply(*inverse, m);
  }
  transforms.setTransform(*instance, toMat4(m));
}

}  // namespace physics

// Interpolation wins when on; otherwise raw poses are written only after a frame that ran a step.
void physicsSyncForRender() {
  physics::PhysicsWorld* w = physics::world();
  if (w == nullptr) return;
  physics::PhysicsState& s = physics::state();
  if (s.interpolate) {
    physics::writeInterpolated(s, *w);
  } else if (s.stepped) {
    physics::writeRaw(*w);
  }
  // What was written is what a body at rest no longer waits to show.
  noteWakeChange();
}

}  // namespace creator3d
