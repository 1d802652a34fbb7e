// Ray casts: the closest pickable body along a ray, query-only bodies included.
#include "physics_state.h"

namespace creator3d {
namespace physics {
namespace {

// Replacing the base filter-group test with this check lets query-only bodies be hit, while
// objects without a Body or marked not pickable are passed through.
struct PickableRayCallback : btCollisionWorld::ClosestRayResultCallback {
  using ClosestRayResultCallback::ClosestRayResultCallback;
  bool needsCollision(btBroadphaseProxy* proxy) const override {
    const Body* body = bodyOf(static_cast<const btCollisionObject*>(proxy->m_clientObject));
    return body != nullptr && body->pickable;
  }
};

}  // namespace
}  // namespace physics

using namespace physics;

// The direction is scaled by maxDistance, so it need not be unit length: direction (0, 0, 2) with
// maxDistance 5 casts 10 m, and a hit fraction of 0.3 lies 3 m along. out7 gets the point, the
// unit normal and that fraction; 0 means no world, a non-finite input, a zero-length ray or no
// hit.
EntityId physicsRaycast(float* out7, float ox, float oy, float oz, float dx, float dy, float dz, float maxDistance) {
  PhysicsWorld* w = world();
  if (w == nullptr || !allFinite({ox, oy, oz, dx, dy, dz, maxDistance})) return 0;
  const btVector3 from(ox, oy, oz);
  const btVector3 ray = btVector3(dx, dy, dz) * maxDistance;
  const btVector3 to = from + ray;
  if (!allFinite({to.x(), to.y(), to.z()}) || ray.fuzzyZero()) return 0;
  PickableRayCallback hit(from, to);
  w->world->rayTest(from, to, hit);
  if (!hit.hasHit()) return 0;
  const Body* body = bodyOf(hit.m_collisionObject);
  if (body == nullptr) return 0;
  if (out7 != nullptr) {
    const btScalar fraction = hit.m_closestHitFraction;
    const btVector3 point = from + ray * fraction;
    btVector3 normal = hit.m_hitNormalWorld;
    if (normal.length2() > 0) normal.normalize();
    const float values[7] = {point.x(), point.y(), point.z(), normal.x(), normal.y(), normal.z(), fraction};
    std::copy(std::begin(values), std::end(values), out7);
  }
  return body->entity;
}

}  // namespace creator3d
