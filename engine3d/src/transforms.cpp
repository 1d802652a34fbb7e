// Local and world transforms of entities.
#include "entity_access.h"
#include "transform_math.h"

#include <filament/Engine.h>
#include <math/mat4.h>

#include <cstring>

namespace creator3d {
namespace {

// Each read and write below goes through the layer's engine's transform manager.
filament::TransformManager& transformManager() { return layer().engine->getTransformManager(); }

// The transform relative to the parent, as opposed to worldOf's composed one.
Matrix localOf(TransformInstance instance) {
  return fromMat4(transformManager().getTransform(instance));
}

Matrix worldOf(TransformInstance instance) {
  return fromMat4(transformManager().getWorldTransform(instance));
}

void setLocal(TransformInstance instance, const Matrix& m) {
  transformManager().setTransform(instance, toMat4(m));
}

// Shared path of the setters: non-finite input is rejected before the entity is looked up, an
// entity without a transform is skipped, and only an edit that returns a matrix is written, so a
// refused edit leaves the transform as it was.
template <typename Edit>
void editLocal(EntityId entity, const float* values, int count, Edit edit) {
  if (!allFinite(values, count)) return;
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance) return;
  const std::optional<Matrix> edited = edit(localOf(*instance));
  if (edited) setLocal(*instance, *edited);
}

}  // namespace

void setMatrix(EntityId entity, const float* in16) {
  if (in16 == nullptr) return;
  // The current local matrix is ignored; after all 16 floats pass the finite check they replace it
  // column-major as given.
  editLocal(entity, in16, 16, [in16](const Matrix&) {
    Matrix m;
    std::memcpy(m.data(), in16, sizeof m);
    return std::optional<Matrix>(m);
  });
}

void getMatrix(EntityId entity, float* out16) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  // A missing transform or null destination leaves out16 untouched.
  if (!instance || out16 == nullptr) return;
  const Matrix m = localOf(*instance);
  std::memcpy(out16, m.data(), sizeof m);
}

void getWorldMatrix(EntityId entity, float* out16) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance || out16 == nullptr) return;
  const Matrix m = worldOf(*instance);
  std::memcpy(out16, m.data(), sizeof m);
}

void getWorldMatrixInverse(EntityId entity, float* out16) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance || out16 == nullptr) return;
  const std::optional<Matrix> inverse = affineInverse(worldOf(*instance));
  // A non-invertible world matrix also leaves out16 untouched.
  if (inverse) std::memcpy(out16, inverse->data(), sizeof *inverse);
}

// The world position is column 3, so it reuses the column read with axis 3.
void getWorldPosition(EntityId entity, float* out3) { getWorldDirection(entity, 3, out3); }

void getWorldDirection(EntityId entity, uint8_t axis, float* out3) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance || out3 == nullptr || axis > 3) return;
  const Matrix m = worldOf(*instance);
  // Axis n starts at float n * 4: axes 0 to 2 give the x, y, z basis columns with their scale, not
  // normalised; axis 3 gives floats 12 to 14.
  std::memcpy(out3, m.data() + axis * 4, 3 * sizeof(float));
}

void setPosition(EntityId entity, float x, float y, float z) {
  const float values[] = {x, y, z};
  // Capturing by reference is enough: editLocal calls the lambda before this function returns.
  editLocal(entity, values, 3, [&](const Matrix& m) { return std::optional<Matrix>(withPosition(m, x, y, z)); });
}

void setQuaternion(EntityId entity, float x, float y, float z, float w) {
  const float values[] = {x, y, z, w};
  editLocal(entity, values, 4, [&](const Matrix& m) { return withQuaternion(m, x, y, z, w); });
}

void setScale(EntityId entity, float x, float y, float z) {
  const float values[] = {x, y, z};
  editLocal(entity, values, 3, [&](const Matrix& m) { return withScale(m, x, y, z); });
}

void setEulerAngles(EntityId entity, float x, float y, float z, uint8_t order) {
  const float values[] = {x, y, z};
  editLocal(entity, values, 3, [&](const Matrix& m) { return withEulerAngles(m, x, y, z, order); });
}

}  // namespace creator3d
