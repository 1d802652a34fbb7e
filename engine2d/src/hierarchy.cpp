// Parent links: re-parenting (refusing cycles) and child queries.
#include <cmath>

#include "c2d.h"
#include "change_count.h"
#include "tables.h"
#include "world_matrix.h"

using namespace engine2d;

namespace {

// Whether `ancestor` is met walking up from `entity` (the entity itself included).
bool hasAncestor(int32_t entity, int32_t ancestor) {
  // The walk is bounded by the number of slots, so a cycle of parent links cannot loop forever. It
  // stops at the first id that is not live.
  int32_t current = entity;
  for (size_t steps = 0; steps < g_entities.size() && isLiveEntity(current); ++steps) {
    if (current == ancestor) return true;
    current = g_entities[current].parent;
  }
  return false;
}

}  // namespace

extern "C" {

// The change is counted even when the call is refused. A parent equal to the child or below it is
// refused, because hasAncestor counts the entity itself. With keepWorld, the new local transform
// is the parent's inverse world times the old world, so the entity stays where it is; parent 0
// uses the identity.
void c2dSetParent(Entity2DId child, Entity2DId parent, bool keepWorld) {
  noteChange();
  if (!isLiveEntity(child)) return;
  if (parent != 0 && (!isLiveEntity(parent) || hasAncestor(parent, child))) return;

  if (keepWorld) {
    const Mat23 world = entityWorldMatrix(child);
    const Mat23 parentWorld = parent != 0 ? entityWorldMatrix(parent) : Mat23{};
    const Mat23 m = mat23Multiply(mat23Inverse(parentWorld), world);
    Entity2D& e = g_entities[child];
    e.x = m.tx;
    e.y = m.ty;
    // Shear and mirroring do not survive: both scales come out positive.
    e.rotation = std::atan2(m.b, m.a);
    e.scaleX = std::hypot(m.a, m.b);
    e.scaleY = std::hypot(m.c, m.d);
  }
  g_entities[child].parent = parent;
  ++g_entities[child].localRevision;
}

Entity2DId c2dGetParent(Entity2DId entity) {
  return isLiveEntity(entity) ? g_entities[entity].parent : 0;
}

int32_t c2dGetChildCount(Entity2DId entity) {
  if (!isLiveEntity(entity)) return 0;
  int32_t count = 0;
  for (const Entity2D& e : g_entities)
    if (e.alive && e.parent == entity) ++count;
  return count;
}

// Children are counted in ascending id order, matching the order c2dDestroyEntity detaches them.
// An index past the last child returns 0.
Entity2DId c2dGetChild(Entity2DId entity, int32_t index) {
  if (!isLiveEntity(entity) || index < 0) return 0;
  int32_t seen = 0;
  for (size_t id = 1; id < g_entities.size(); ++id) {
    if (!g_entities[id].alive || g_entities[id].parent != entity) continue;
    if (seen++ == index) return static_cast<int32_t>(id);
  }
  return 0;
}

}  // extern "C"
