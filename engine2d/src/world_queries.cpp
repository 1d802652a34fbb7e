// World pose queries and conversions between an entity's local space and world space.
#include "c2d.h"
#include "out_point.h"
#include "tables.h"
#include "world_matrix.h"

using namespace engine2d;

extern "C" {

void c2dGetWorldPosition(Entity2DId entity, float* out) {
  // A dead id reports the origin.
  if (!isLiveEntity(entity)) return writePoint(out, 0, 0);
  const Mat23 w = entityWorldMatrix(entity);
  writePoint(out, w.tx, w.ty);
}

void c2dGetWorldMatrix(Entity2DId entity, float* out) {
  if (out == nullptr) return;
  // A dead id yields the identity matrix.
  const Mat23 w = isLiveEntity(entity) ? entityWorldMatrix(entity) : Mat23{};
  out[0] = w.a;
  out[1] = w.b;
  out[2] = w.c;
  out[3] = w.d;
  out[4] = w.tx;
  out[5] = w.ty;
}

void c2dWorldToLocal(Entity2DId entity, float* out, float x, float y) {
  // A dead id passes the point through unchanged, as the identity would.
  if (!isLiveEntity(entity)) return writePoint(out, x, y);
  // Inverts the full world matrix on each call: an unrotated, unscaled entity at world (10, 5)
  // maps (12, 5) to (2, 0).
  const Point2 p = mat23Apply(mat23Inverse(entityWorldMatrix(entity)), x, y);
  writePoint(out, p.x, p.y);
}

void c2dLocalToWorld(Entity2DId entity, float* out, float x, float y) {
  if (!isLiveEntity(entity)) return writePoint(out, x, y);
  const Point2 p = mat23Apply(entityWorldMatrix(entity), x, y);
  writePoint(out, p.x, p.y);
}

}  // extern "C"
