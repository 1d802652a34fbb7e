// Picking: the topmost sprite of a scene whose world bounding box holds a world point.
#include <algorithm>

#include "c2d.h"
#include "sprite_geometry.h"
#include "tables.h"
#include "world_matrix.h"

using namespace engine2d;

namespace {

// Axis-aligned box around the sprite quad in world space; larger than the quad when rotated.
bool boundsContain(const Entity2D& e, const Mat23& world, float x, float y) {
  const SpriteRect r = spriteLocalRect(e);
  const Point2 corners[4] = {
      mat23Apply(world, r.x0, r.yTop), mat23Apply(world, r.x1, r.yTop),
      mat23Apply(world, r.x1, r.yBottom), mat23Apply(world, r.x0, r.yBottom)};
  float minX = corners[0].x, maxX = corners[0].x, minY = corners[0].y, maxY = corners[0].y;
  for (const Point2& p : corners) {
    minX = std::min(minX, p.x);
    maxX = std::max(maxX, p.x);
    minY = std::min(minY, p.y);
    maxY = std::max(maxY, p.y);
  }
  return minX <= x && x <= maxX && minY <= y && y <= maxY;
}

}  // namespace

extern "C" {

Entity2DId c2dPickSprite(Scene2DId scene, float x, float y) {
  if (!isLiveScene(scene)) return 0;
  int32_t best = 0;
  for (const int32_t id : g_scenes[scene].entities) {
    if (!isLiveEntity(id)) continue;
    const Entity2D& e = g_entities[id];
    if (!e.visible || e.kind != C2D_KIND_SPRITE || !(e.width > 0) || !(e.height > 0)) continue;
    if (!boundsContain(e, entityWorldMatrix(id), x, y)) continue;
    // Higher layer wins, then higher z; on a tie the later entry of the list.
    const Entity2D* b = best != 0 ? &g_entities[best] : nullptr;
    if (b == nullptr || e.layer > b->layer || (e.layer == b->layer && e.z >= b->z)) best = id;
  }
  return best;
}

}  // extern "C"
