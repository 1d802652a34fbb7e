// World queries: the closest hit along a segment and the first shape containing a point.
#include <cmath>

#include "c2d.h"
#include "physics_events.h"
#include "physics_state.h"

using namespace engine2d;

namespace {

// Half the side of the square searched around the point, in world units before conversion to
// metres.
constexpr float kPointQueryHalfSize = 0.01f;  // world units

class ClosestHit final : public b2RayCastCallback {
 public:
  const b2Fixture* fixture = nullptr;
  b2Vec2 point{0, 0};
  b2Vec2 normal{0, 0};
  float fraction = 0;

  float ReportFixture(b2Fixture* f, const b2Vec2& p, const b2Vec2& n, float frac) override {
    fixture = f;
    point = p;
    normal = n;
    fraction = frac;
    return frac;  // clip the ray: only closer hits are reported from now on
  }
};

class FirstContaining final : public b2QueryCallback {
 public:
  b2Vec2 point{0, 0};
  const b2Fixture* found = nullptr;

  bool ReportFixture(b2Fixture* f) override {
    // Returning true keeps the query going; the answer is the first fixture the tree reports that
    // truly contains the point, not the topmost.
    if (!f->TestPoint(point)) return true;
    found = f;
    return false;
  }
};

// 0 when the fixture's shape is freed or detached.
int32_t entityOfFixture(const b2Fixture* f) { return entityOfShape(shapeIdOf(f)); }

}  // namespace

extern "C" {

void c2dPhysicsRaycastClosest(float* out, float x1, float y1, float x2, float y2) {
  if (!out) return;
  // The result is always seven floats; out[0] stays 0 when nothing is hit, or on an early return.
  for (int i = 0; i < 7; ++i) out[i] = 0;
  if (!g_physics.world || !areSane({x1, y1, x2, y2})) return;
  const b2Vec2 p1 = toMeters(x1, y1), p2 = toMeters(x2, y2);
  // Box2D asserts on a ray without length.
  if (!((p2 - p1).LengthSquared() > 0)) return;
  ClosestHit hit;
  g_physics.world->RayCast(&hit, p1, p2);
  if (!hit.fixture) return;
  // Layout: hit flag, entity, hit point in world units, unit normal, and the fraction of the
  // segment from the start to the hit.
  out[0] = 1;
  out[1] = static_cast<float>(entityOfFixture(hit.fixture));
  out[2] = toUnits(hit.point.x);
  out[3] = toUnits(hit.point.y);
  out[4] = hit.normal.x;
  out[5] = hit.normal.y;
  out[6] = hit.fraction;
}

// Returns entity 0 when there is no world, the point fails areSane, or no fixture contains it.
Entity2DId c2dPhysicsOverlapPoint(float x, float y) {
  if (!g_physics.world || !areSane({x, y})) return 0;
  FirstContaining query;
  query.point = toMeters(x, y);
  b2AABB box;
  box.lowerBound = toMeters(x - kPointQueryHalfSize, y - kPointQueryHalfSize);
  box.upperBound = toMeters(x + kPointQueryHalfSize, y + kPointQueryHalfSize);
  // Only fixtures whose fat boxes overlap this small square are tested exactly against the point.
  g_physics.world->QueryAABB(&query, box);
  return query.found ? entityOfFixture(query.found) : 0;
}

}  // extern "C"
