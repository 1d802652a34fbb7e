// Sensor overlaps, found after every step whatever the body types or sleep: for each sensor
// shape, the shapes of other bodies that overlap one of its fixtures. Every shape can be seen
// by sensors, other sensors included, so two overlapping sensors each report the other.
// Begins and ends come from the difference with the previous step's set, sensors in shape
// order and visitors in shape order within each.
#include <algorithm>
#include <vector>

#include "physics_events.h"

namespace engine2d {

namespace {

std::vector<std::vector<int32_t>> g_overlaps;  // by sensor shape id: visitors, ascending
std::vector<int32_t> g_found;                  // reused for the current step's visitors

class OverlapCollector final : public b2QueryCallback {
 public:
  const b2Fixture* sensor = nullptr;
  bool ReportFixture(b2Fixture* other) override {
    if (other->GetBody() == sensor->GetBody()) return true;
    const int32_t shape = shapeIdOf(other);
    if (shape == 0) return true;
    if (b2TestOverlap(sensor->GetShape(), 0, other->GetShape(), 0,
                      sensor->GetBody()->GetTransform(), other->GetBody()->GetTransform()))
      g_found.push_back(shape);
    return true;
  }
};

std::vector<int32_t>& overlapsOf(int32_t shape) {
  if (g_overlaps.size() <= static_cast<size_t>(shape)) g_overlaps.resize(shape + 1);
  return g_overlaps[shape];
}

void pushEnd(int32_t sensor, int32_t visitor) {
  g_eventBuckets.sensorEnd.push_back(
      PhysEvent{entityOfShape(sensor), entityOfShape(visitor), C2D_PHYSICS_SENSOR_END});
}

void collect(int32_t sensorShape, const b2Body* body) {
  g_found.clear();
  if (!body->IsEnabled()) return;  // a disabled sensor sees nothing
  OverlapCollector collector;
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    if (shapeIdOf(f) != sensorShape) continue;
    b2AABB box;
    f->GetShape()->ComputeAABB(&box, body->GetTransform(), 0);
    collector.sensor = f;
    g_physics.world->QueryAABB(&collector, box);
  }
  std::sort(g_found.begin(), g_found.end());
  g_found.erase(std::unique(g_found.begin(), g_found.end()), g_found.end());
}

}  // namespace

void updateSensorOverlaps() {
  PhysicsState& p = g_physics;
  for (size_t id = 1; id < p.shapes.size(); ++id) {
    const LogicalShape& s = p.shapes[id];
    if (!s.alive || !s.sensor) continue;
    const int32_t sensor = static_cast<int32_t>(id);
    collect(sensor, p.bodies[s.body].body);
    std::vector<int32_t>& previous = overlapsOf(sensor);
    for (int32_t visitor : g_found)
      if (!std::binary_search(previous.begin(), previous.end(), visitor))
        g_eventBuckets.sensorBegin.push_back(
            PhysEvent{entityOfShape(sensor), entityOfShape(visitor), C2D_PHYSICS_SENSOR_BEGIN});
    for (int32_t visitor : previous)
      if (!std::binary_search(g_found.begin(), g_found.end(), visitor)) pushEnd(sensor, visitor);
    previous.assign(g_found.begin(), g_found.end());
  }
}

void endSensorOverlapsOfBody(int32_t body) {
  PhysicsState& p = g_physics;
  for (size_t id = 1; id < g_overlaps.size() && id < p.shapes.size(); ++id) {
    std::vector<int32_t>& visitors = g_overlaps[id];
    if (visitors.empty()) continue;
    const int32_t sensor = static_cast<int32_t>(id);
    if (p.shapes[id].body == body) {
      for (int32_t visitor : visitors) pushEnd(sensor, visitor);
      visitors.clear();
      continue;
    }
    std::erase_if(visitors, [&](int32_t visitor) {
      if (p.shapes[visitor].body != body) return false;
      pushEnd(sensor, visitor);
      return true;
    });
  }
}

void forgetSensorOverlaps(int32_t shape) {
  if (static_cast<size_t>(shape) < g_overlaps.size()) g_overlaps[shape].clear();
}

void resetPhysicsEvents() {
  resetContactPairs();
  g_overlaps.clear();
  g_found.clear();
  g_eventBuckets = EventBuckets{};
}

}  // namespace engine2d
