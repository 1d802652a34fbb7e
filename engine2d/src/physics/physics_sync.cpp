// Interpolated body poses written into their entities for the frame being drawn.
#include <cmath>

#include "change_count.h"
#include "physics_frame.h"
#include "physics_state.h"
#include "tables.h"
#include "world_matrix.h"

namespace engine2d {

namespace {

constexpr float kTwoPi = 6.2831855f;

// Sets the entity's local pose so that its world pose becomes (x, y, angle); through the
// parent's inverse when it has a live parent. The scale stays. A pose it already has is a
// change of nothing: a body at rest leaves the frame's picture as it was.
void writeEntityWorld(int32_t entity, float x, float y, float angle) {
  Entity2D& e = g_entities[entity];
  float localX = x, localY = y, rotation = angle;
  if (isLiveEntity(e.parent)) {
    const Mat23 parent = entityWorldMatrix(e.parent);
    const Point2 local = mat23Apply(mat23Inverse(parent), x, y);
    localX = local.x;
    localY = local.y;
    rotation = angle - std::atan2(parent.b, parent.a);
  }
  if (localX == e.x && localY == e.y && rotation == e.rotation) return;
  e.x = localX;
  e.y = localY;
  e.rotation = rotation;
  ++e.localRevision;
  noteChange();
}

}  // namespace

void c2d_physicsSyncForRender() {
  if (g_physics.bodies.size() <= 1) return;
  const float a = g_physics.fraction;
  for (const PhysBody& b : g_physics.bodies) {
    if (!b.alive || !b.moving || !isLiveEntity(b.entity)) continue;
    const float x = b.previous.x + (b.current.x - b.previous.x) * a;
    const float y = b.previous.y + (b.current.y - b.previous.y) * a;
    // The shorter way round, so a turn across ±π does not spin the long way.
    const float angle =
        b.previous.angle + std::remainder(b.current.angle - b.previous.angle, kTwoPi) * a;
    writeEntityWorld(b.entity, x, y, angle);
  }
}

}  // namespace engine2d
