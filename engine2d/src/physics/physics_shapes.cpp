// Shapes on bodies: boxes, circles, capsules (two circles and a box), segments and convex
// polygons. Every size is checked before Box2D sees it, because Box2D 2.4 asserts on shapes
// without area and on mass data it cannot centre. Densities, radii and masses must be normal
// floats: Box2D divides by the mass it sums, and below the normal range the inverse overflows
// and the centre of mass turns NaN.
#include <cmath>
#include <limits>
#include <optional>

#include "c2d.h"
#include "change_count.h"
#include "physics_crowding.h"
#include "physics_hull.h"
#include "physics_state.h"

namespace engine2d {

namespace {

// Below this a polygon's area (m²) makes Box2D's centroid and mass divisions meaningless.
constexpr float kMinPolygonArea = 16.0f * b2_epsilon;
constexpr double kMaxMassValue = 1e30;  // keeps Box2D's float sums finite

struct Material {
  float density;  // already scaled to Box2D
  float friction;
  float restitution;
  bool sensor;
};

// Mass is density × area in world units: Box2D multiplies by an area in m², which is the area
// in units divided by the square of the units per metre. None for a density that is not a
// normal number, as given or once scaled.
std::optional<float> box2dDensity(float density) {
  const float d = density > 0 ? density : 1.0f;  // NaN counts as not above 0
  const float scaled = d * g_physics.unitsPerMeter * g_physics.unitsPerMeter;
  if (!std::isnormal(d) || !std::isnormal(scaled)) return std::nullopt;
  return scaled;
}

// A radius in metres Box2D can square and divide by.
bool normalRadius(float metres) { return metres > 0 && std::isnormal(metres); }

// Negative or non-finite friction and restitution turn Box2D's mixing into NaN.
bool validSurface(float friction, float restitution) {
  return areSane({friction, restitution}) && friction >= 0 && restitution >= 0;
}

// Box2D re-centres a dynamic body's inertia as I - m·|c|² in floats and asserts that the
// result stays positive. Refuse a shape that would leave too little of I after the centring,
// or whose mass or inertia, or the body's float sums of them, leave the normal range.
bool massStaysValid(const b2Body* body, const b2Shape* const* shapes, const float* densities,
                    int count) {
  if (body->GetType() != b2_dynamicBody) return true;
  double m = 0, mx = 0, my = 0, inertia = 0;
  float massSum = 0, inertiaSum = 0;  // as Box2D sums them
  auto add = [&](const b2MassData& md) {
    m += md.mass;
    mx += static_cast<double>(md.mass) * md.center.x;
    my += static_cast<double>(md.mass) * md.center.y;
    inertia += md.I;
    massSum += md.mass;
    inertiaSum += md.I;
  };
  for (const b2Fixture* f = body->GetFixtureList(); f; f = f->GetNext()) {
    if (f->GetDensity() == 0) continue;
    b2MassData md;
    f->GetMassData(&md);
    add(md);
  }
  for (int i = 0; i < count; ++i) {
    b2MassData md;
    shapes[i]->ComputeMass(&md, densities[i]);
    if (!std::isfinite(md.mass) || !std::isfinite(md.I)) return false;
    // A segment has neither mass nor inertia; every other shape needs both.
    if (shapes[i]->GetType() != b2Shape::e_edge && (!std::isnormal(md.mass) || !std::isnormal(md.I)))
      return false;
    add(md);
  }
  if (!(m < kMaxMassValue && inertia < kMaxMassValue)) return false;
  if (massSum != 0 && !std::isnormal(massSum)) return false;
  if (inertiaSum != 0 && !std::isnormal(inertiaSum)) return false;
  if (m <= 0 || inertia <= 0) return true;  // Box2D then skips the centring
  const double cx = mx / m, cy = my / m;
  const double centred = inertia - m * (cx * cx + cy * cy);
  return centred > 1e-3 * inertia;
}

// The area of a built polygon, summed as Box2D sums it before asserting that it is positive.
// Far from the body's origin a tiny polygon's corners round together, so the sizes given are
// not enough to know.
float builtArea(const b2PolygonShape& polygon) {
  float area = 0;
  const b2Vec2* v = polygon.m_vertices;
  const int32 n = polygon.m_count;
  for (int32 i = 0; i < n; ++i) {
    const b2Vec2 e1 = v[i] - v[0];
    const b2Vec2 e2 = (i + 1 < n ? v[i + 1] : v[0]) - v[0];
    area += 0.5f * b2Cross(e1, e2);
  }
  return area;
}

bool hasArea(const b2PolygonShape& polygon) { return builtArea(polygon) > kMinPolygonArea; }

// Adds the fixtures of one logical shape, or nothing when the mass check refuses them.
void addShapes(int32_t bodyId, const b2Shape* const* shapes, const float* densities, int count,
               const Material& mat) {
  PhysBody& b = g_physics.bodies[bodyId];
  if (!massStaysValid(b.body, shapes, densities, count)) return;
  if (!admitShapes(b.body, shapes, count, b.body->GetTransform())) {
    noteDeclinedShape();
    return;
  }
  const int32_t logical = allocLogicalShape(bodyId, b.entity, mat.sensor);
  for (int i = 0; i < count; ++i) {
    b2FixtureDef def;
    def.shape = shapes[i];
    def.density = densities[i];
    def.friction = mat.friction;
    def.restitution = mat.restitution;
    def.isSensor = mat.sensor;
    def.userData.pointer = static_cast<uintptr_t>(logical);
    b.body->CreateFixture(&def);
  }
}

void addOne(int32_t bodyId, const b2Shape& shape, const Material& mat) {
  const b2Shape* shapes[1] = {&shape};
  addShapes(bodyId, shapes, &mat.density, 1, mat);
}

bool boxHasArea(float hx, float hy) { return hx > 0 && hy > 0 && 4 * hx * hy > kMinPolygonArea; }

}  // namespace

}  // namespace engine2d

using namespace engine2d;

extern "C" {

void c2dPhysicsAddBox(Body2DId body, float halfW, float halfH, float offX, float offY,
                      float density, float friction, float restitution, bool isSensor) {
  noteChange();
  if (!isLiveBody(body) || !areSane({halfW, halfH, offX, offY}) ||
      !validSurface(friction, restitution))
    return;
  const float hx = toMeters(halfW), hy = toMeters(halfH);
  const b2Vec2 centre = toMeters(offX, offY);
  const std::optional<float> d = box2dDensity(density);
  if (!d || !boxHasArea(hx, hy) || !withinHuge(b2Abs(centre) + b2Vec2(hx, hy))) return;
  b2PolygonShape box;
  box.SetAsBox(hx, hy, centre, 0);
  if (!hasArea(box)) return;
  addOne(body, box, Material{*d, friction, restitution, isSensor});
}

void c2dPhysicsAddCircle(Body2DId body, float radius, float cx, float cy, float density,
                         float friction, float restitution, bool isSensor) {
  noteChange();
  if (!isLiveBody(body) || !areSane({radius, cx, cy}) || !validSurface(friction, restitution))
    return;
  const float r = toMeters(radius);
  const b2Vec2 centre = toMeters(cx, cy);
  const std::optional<float> d = box2dDensity(density);
  if (!d || !normalRadius(r) || !withinHuge(b2Abs(centre) + b2Vec2(r, r))) return;
  b2CircleShape circle;
  circle.m_radius = r;
  circle.m_p = centre;
  addOne(body, circle, Material{*d, friction, restitution, isSensor});
}

void c2dPhysicsAddCapsule(Body2DId body, float x1, float y1, float x2, float y2, float radius,
                          float density, float friction, float restitution, bool isSensor) {
  noteChange();
  if (!isLiveBody(body) || !areSane({x1, y1, x2, y2, radius}) ||
      !validSurface(friction, restitution))
    return;
  const float r = toMeters(radius);
  const std::optional<float> density2d = box2dDensity(density);
  if (!density2d || !normalRadius(r)) return;
  const b2Vec2 a = toMeters(x1, y1), c = toMeters(x2, y2);
  if (!withinHuge(b2Abs(a) + b2Vec2(r, r)) || !withinHuge(b2Abs(c) + b2Vec2(r, r))) return;
  const b2Vec2 axis = c - a;
  const float length = axis.Length();
  const float d = *density2d;
  const Material mat{d, friction, restitution, isSensor};

  b2CircleShape capA, capB;
  capA.m_radius = capB.m_radius = r;
  capA.m_p = a;
  capB.m_p = c;
  // As a capsule without length is a circle, two nearly coincident centres make one.
  if (length < b2_linearSlop || !boxHasArea(0.5f * length, r)) {
    addOne(body, capA, mat);
    return;
  }
  b2PolygonShape middle;
  middle.SetAsBox(0.5f * length, r, 0.5f * (a + c), std::atan2(axis.y, axis.x));
  if (!hasArea(middle)) return;
  // Each end circle lies half inside the box; at half density the three pieces weigh exactly
  // what the capsule's area at full density weighs.
  const b2Shape* shapes[3] = {&middle, &capA, &capB};
  const float densities[3] = {d, 0.5f * d, 0.5f * d};
  addShapes(body, shapes, densities, 3, mat);
}

void c2dPhysicsAddSegment(Body2DId body, float x1, float y1, float x2, float y2, float friction,
                          float restitution) {
  noteChange();
  if (!isLiveBody(body) || !areSane({x1, y1, x2, y2}) || !validSurface(friction, restitution))
    return;
  const b2Vec2 a = toMeters(x1, y1), c = toMeters(x2, y2);
  if (!withinHuge(a) || !withinHuge(c)) return;
  // A segment shorter than Box2D's tolerance has no usable normal.
  if (!((c - a).Length() >= b2_linearSlop)) return;
  const std::optional<float> d = box2dDensity(1);
  if (!d) return;
  b2EdgeShape edge;
  edge.SetTwoSided(a, c);
  addOne(body, edge, Material{*d, friction, restitution, false});
}

void c2dPhysicsAddPolygon(Body2DId body, const float* points, int32_t count, float density,
                          float friction, float restitution, bool isSensor, int64_t pointsLength) {
  noteChange();
  if (!isLiveBody(body) || !points || count < 3 || count > b2_maxPolygonVertices ||
      pointsLength < 2 * static_cast<int64_t>(count) || !validSurface(friction, restitution))
    return;
  b2Vec2 metres[b2_maxPolygonVertices];
  for (int32_t i = 0; i < count; ++i) {
    if (!areSane({points[2 * i], points[2 * i + 1]})) return;
    metres[i] = toMeters(points[2 * i], points[2 * i + 1]);
    if (!withinHuge(metres[i])) return;
  }
  const std::optional<float> d = box2dDensity(density);
  if (!d) return;
  b2Vec2 hull[b2_maxPolygonVertices];
  const int n = computeHull(metres, count, hull);
  if (n < 3) return;
  b2PolygonShape polygon;
  polygon.Set(hull, n);
  if (!hasArea(polygon)) return;
  addOne(body, polygon, Material{*d, friction, restitution, isSensor});
}

}  // extern "C"
