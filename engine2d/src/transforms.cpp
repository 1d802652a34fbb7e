// Local transforms: position, rotation, scale, layer, z, visibility and bulk positions.
#include "c2d.h"
#include "change_count.h"
#include "tables.h"

using namespace engine2d;

namespace {

// Does not check the id itself; every caller checks liveness first. Bumping localRevision makes
// entityWorldMatrix rebuild this entity's world matrix and, through its new worldRevision, those
// of its descendants.
void setLocalPosition(int32_t entity, float x, float y) {
  Entity2D& e = g_entities[entity];
  e.x = x;
  e.y = y;
  ++e.localRevision;
}

}  // namespace

extern "C" {

void c2dSetPosition(Entity2DId entity, float x, float y) {
  // noteChange runs before the liveness check, so a call on a dead id still counts as a change.
  noteChange();
  if (isLiveEntity(entity)) setLocalPosition(entity, x, y);
}

void c2dSetRotation(Entity2DId entity, float degrees) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  // Stored in radians; c2dGetLocalTransform divides by the same constant, so 90 degrees reads back
  // as 90 within float rounding.
  g_entities[entity].rotation = degrees * kDegreesToRadians;
  ++g_entities[entity].localRevision;
}

void c2dSetScale(Entity2DId entity, float sx, float sy) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  g_entities[entity].scaleX = sx;
  g_entities[entity].scaleY = sy;
  ++g_entities[entity].localRevision;
}

void c2dSetLayer(Entity2DId entity, int32_t layer) {
  noteChange();
  // Layer, z and visibility leave localRevision alone because the world matrix is built only from
  // position, rotation and scale.
  if (isLiveEntity(entity)) g_entities[entity].layer = layer;
}

void c2dSetZ(Entity2DId entity, float z) {
  noteChange();
  if (isLiveEntity(entity)) g_entities[entity].z = z;
}

void c2dSetVisible(Entity2DId entity, bool visible) {
  noteChange();
  if (isLiveEntity(entity)) g_entities[entity].visible = visible;
}

void c2dGetPosition(Entity2DId entity, float* out) {
  if (out == nullptr) return;
  const bool live = isLiveEntity(entity);
  out[0] = live ? g_entities[entity].x : 0.0f;
  out[1] = live ? g_entities[entity].y : 0.0f;
}

void c2dGetLocalTransform(Entity2DId entity, float* out) {
  if (out == nullptr) return;
  if (!isLiveEntity(entity)) {
    // Position (0, 0), rotation 0 and scale (1, 1).
    const float neutral[5] = {0, 0, 0, 1, 1};
    for (int i = 0; i < 5; ++i) out[i] = neutral[i];
    return;
  }
  const Entity2D& e = g_entities[entity];
  out[0] = e.x;
  out[1] = e.y;
  out[2] = e.rotation / kDegreesToRadians;
  out[3] = e.scaleX;
  out[4] = e.scaleY;
}

void c2dBulkSetPositions(const int32_t* ids, const float* xy, int32_t count, int64_t idsLength,
                         int64_t xyLength) {
  noteChange();
  if (count <= 0 || ids == nullptr || xy == nullptr) return;
  const int64_t n = count;
  // Both buffers must be long enough before anything is read: count 3 needs idsLength of at least
  // 3 and xyLength of at least 6, with entity i taking xy[2i] and xy[2i+1]. Dead ids are skipped
  // one by one.
  if (idsLength < n || xyLength < 2 * n) return;
  for (int64_t i = 0; i < n; ++i) {
    if (isLiveEntity(ids[i])) setLocalPosition(ids[i], xy[2 * i], xy[2 * i + 1]);
  }
}

}  // extern "C"
