#include "physics_hull.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace engine2d {

namespace {

float cross(const b2Vec2& o, const b2Vec2& a, const b2Vec2& b) {
  return (a.x - o.x) * (b.y - o.y) - (a.y - o.y) * (b.x - o.x);
}

// Distance of p from the line through a and b (a and b distinct).
float distanceFromLine(const b2Vec2& p, const b2Vec2& a, const b2Vec2& b) {
  return std::fabs(cross(a, b, p)) / (b - a).Length();
}

}  // namespace

int computeHull(const b2Vec2* points, int count, b2Vec2* out) {
  if (!points || count < 3 || count > b2_maxPolygonVertices) return 0;
  std::vector<b2Vec2> ps;
  const float weld = 0.5f * b2_linearSlop;
  for (int i = 0; i < count; ++i) {
    const b2Vec2 v = points[i];
    if (!std::isfinite(v.x) || !std::isfinite(v.y)) return 0;
    const bool unique = std::none_of(ps.begin(), ps.end(), [&](const b2Vec2& q) {
      return b2DistanceSquared(v, q) < weld * weld;
    });
    if (unique) ps.push_back(v);
  }
  if (ps.size() < 3) return 0;

  // Monotone chain; strict turns leave exactly collinear points out.
  std::sort(ps.begin(), ps.end(), [](const b2Vec2& a, const b2Vec2& b) {
    return a.x < b.x || (a.x == b.x && a.y < b.y);
  });
  std::vector<b2Vec2> hull(2 * ps.size());
  size_t k = 0;
  for (size_t i = 0; i < ps.size(); ++i) {
    while (k >= 2 && cross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
    hull[k++] = ps[i];
  }
  for (size_t i = ps.size() - 1, lower = k + 1; i-- > 0;) {
    while (k >= lower && cross(hull[k - 2], hull[k - 1], ps[i]) <= 0) --k;
    hull[k++] = ps[i];
  }
  hull.resize(k > 0 ? k - 1 : 0);

  // Nearly collinear points make slivers that Box2D's own hull would reject.
  bool removed = true;
  while (removed && hull.size() >= 3) {
    removed = false;
    for (size_t i = 0; i < hull.size(); ++i) {
      const b2Vec2& prev = hull[(i + hull.size() - 1) % hull.size()];
      const b2Vec2& next = hull[(i + 1) % hull.size()];
      if (distanceFromLine(hull[i], prev, next) < b2_linearSlop) {
        hull.erase(hull.begin() + static_cast<std::ptrdiff_t>(i));
        removed = true;
        break;
      }
    }
  }
  if (hull.size() < 3) return 0;

  float area2 = 0;
  for (size_t i = 1; i + 1 < hull.size(); ++i) area2 += cross(hull[0], hull[i], hull[i + 1]);
  // Box2D divides by the area when it computes the centroid and the mass.
  if (!(0.5f * area2 > 16.0f * b2_epsilon)) return 0;

  std::copy(hull.begin(), hull.end(), out);
  return static_cast<int>(hull.size());
}

}  // namespace engine2d
