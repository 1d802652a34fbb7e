// Shapes registered under ids: boxes, spheres, cylinders and capsules with their volumes.
#include "physics_shapes.h"

#include <numbers>

namespace creator3d {
namespace physics {
namespace {

constexpr float kPi = std::numbers::pi_v<float>;

// A refused shape arrives as null and gets id 0; other ids count up from nextShapeId.
ShapeId registerShape(ShapeRef shape) {
  if (shape == nullptr) return 0;
  PhysicsState& s = state();
  const ShapeId id = s.nextShapeId++;
  s.shapes.emplace(id, std::move(shape));
  return id;
}

ShapeRef withVolume(std::unique_ptr<btConvexShape> shape, float volume) {
  auto data = std::make_shared<ShapeData>();
  data->shape = std::move(shape);
  data->volume = volume;
  return data;
}

}  // namespace

// Half extents, so the volume is the full box 2hx by 2hy by 2hz: 0.5 on each axis gives 1 cubic
// metre.
ShapeRef makeBox(float hx, float hy, float hz) {
  if (!hasEngine() || !allFinite({hx, hy, hz})) return nullptr;
  if (hx < kConvexRadius || hy < kConvexRadius || hz < kConvexRadius) return nullptr;
  auto box = std::make_unique<btBoxShape>(btVector3(hx, hy, hz));
  box->setMargin(kConvexRadius);
  return withVolume(std::move(box), 8 * hx * hy * hz);
}

ShapeRef makeSphere(float radius) {
  if (!hasEngine() || !allFinite({radius})) return nullptr;
  // A negative radius makes a point: Bullet cannot bound an inside-out sphere.
  const float r = radius > 0 ? radius : 0;
  // Volume of a sphere, 4/3 pi r cubed, on the clamped radius.
  return withVolume(std::make_unique<btSphereShape>(r), 4.0f / 3.0f * kPi * r * r * r);
}

ShapeRef makeCylinder(float halfHeight, float radius) {
  if (!hasEngine() || !allFinite({halfHeight, radius})) return nullptr;
  if (halfHeight < kConvexRadius || radius < kConvexRadius) return nullptr;
  // Bullet's cylinder takes half extents with its axis along y, so the radius fills x and z;
  // halfHeight 1 and radius 0.5 give pi * 0.25 * 2, about 1.57.
  auto cylinder = std::make_unique<btCylinderShape>(btVector3(radius, halfHeight, radius));
  cylinder->setMargin(kConvexRadius);
  return withVolume(std::move(cylinder), kPi * radius * radius * 2 * halfHeight);
}

ShapeRef makeCapsule(float halfHeight, float radius) {
  if (!hasEngine() || !allFinite({halfHeight, radius})) return nullptr;
  if (radius <= 0 || halfHeight < 0) return nullptr;
  // Bullet takes the full height of the straight part, hence 2 * halfHeight; the volume is that
  // cylinder plus the two end caps as one sphere, and halfHeight 0 leaves a plain sphere.
  return withVolume(std::make_unique<btCapsuleShape>(radius, 2 * halfHeight),
                    kPi * radius * radius * 2 * halfHeight + 4.0f / 3.0f * kPi * radius * radius * radius);
}

// Returns a shared reference, so a caller holding it keeps the shape after its id is destroyed.
ShapeRef shapeAt(ShapeId id) {
  if (!hasEngine()) return nullptr;
  const auto& shapes = state().shapes;
  auto found = shapes.find(id);
  return found == shapes.end() ? nullptr : found->second;
}

}  // namespace physics

using namespace physics;

// Each public builder answers 0 when its make function refused the size.
ShapeId physicsBuildBox(float hx, float hy, float hz) { return registerShape(makeBox(hx, hy, hz)); }
ShapeId physicsBuildSphere(float radius) { return registerShape(makeSphere(radius)); }
ShapeId physicsBuildCylinder(float halfHeight, float radius) {
  return registerShape(makeCylinder(halfHeight, radius));
}
ShapeId physicsBuildCapsule(float halfHeight, float radius) { return registerShape(makeCapsule(halfHeight, radius)); }

void physicsDestroyShape(ShapeId shape) {
  // Only the registry's reference is dropped; an unknown id changes nothing.
  if (hasEngine()) state().shapes.erase(shape);
}

}  // namespace creator3d
