// Entity slots: creation with id reuse (last freed first) and destruction.
#include <algorithm>

#include "c2d.h"
#include "change_count.h"
#include "physics/physics_frame.h"
#include "tables.h"

namespace engine2d {

int32_t allocEntity() {
  if (!g_freeEntities.empty()) {
    const int32_t id = g_freeEntities.back();
    g_freeEntities.pop_back();
    g_entities[id] = Entity2D{};
    g_entities[id].alive = true;
    return id;
  }
  if (g_entities.empty()) g_entities.emplace_back();  // dummy slot 0
  g_entities.emplace_back();
  g_entities.back().alive = true;
  return static_cast<int32_t>(g_entities.size() - 1);
}

}  // namespace engine2d

using namespace engine2d;

extern "C" {

Entity2DId c2dCreateEntity(void) {
  noteChange();
  return allocEntity();
}

void c2dDestroyEntity(Entity2DId entity) {
  noteChange();
  if (!isLiveEntity(entity)) return;
  // Children become roots at the same world pose, in ascending id order.
  for (size_t child = 1; child < g_entities.size(); ++child) {
    if (g_entities[child].alive && g_entities[child].parent == entity)
      c2dSetParent(static_cast<int32_t>(child), 0, true);
  }
  // Its bodies stop driving the id before another entity can take it.
  physicsForgetEntity(entity);
  // Resetting the slot frees its clips and its tile grid.
  g_entities[entity] = Entity2D{};
  g_freeEntities.push_back(entity);
  for (Scene2D& scene : g_scenes) {
    if (!scene.alive || scene.members.erase(entity) == 0) continue;
    std::erase(scene.entities, entity);
  }
}

}  // extern "C"
