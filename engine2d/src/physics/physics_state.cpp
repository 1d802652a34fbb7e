#include "physics_state.h"

#include <cmath>

#include "change_count.h"
#include "physics_crowding.h"
#include "physics_events.h"
#include "physics_frame.h"

namespace engine2d {

PhysicsState g_physics;

namespace {
// Far beyond any scene; divided by the smallest units per metre its square still stays well
// inside the float range.
constexpr float kMaxMagnitude = 1e12f;
}  // namespace

bool isSaneNumber(float v) { return std::isfinite(v) && std::fabs(v) <= kMaxMagnitude; }

int32_t allocLogicalShape(int32_t body, int32_t entity, bool sensor) {
  int32_t id;
  if (!g_physics.freeShapes.empty()) {
    id = g_physics.freeShapes.back();
    g_physics.freeShapes.pop_back();
  } else {
    if (g_physics.shapes.empty()) g_physics.shapes.emplace_back();  // dummy slot 0
    g_physics.shapes.emplace_back();
    id = static_cast<int32_t>(g_physics.shapes.size() - 1);
  }
  g_physics.shapes[id] = LogicalShape{true, sensor, body, entity};
  return id;
}

void resetPhysics() {
  if (g_physics.world) g_physics.world->SetContactListener(nullptr);
  g_physics = PhysicsState{};
  resetPhysicsEvents();
  resetCrowding();
  noteWakeChange();
}

}  // namespace engine2d
