/*
 * Computes tight bounds of cubic outlines from each subpath's start, every segment's end, and the
 * curve points where x or y turns, found as the derivative's roots inside (0, 1). Extent starts
 * inverted at ±infinity so the first point sets it, and an extent still inverted at the end means
 * nothing was added.
 */
#include "svg_bounds.h"

#include <algorithm>
#include <cmath>
#include <limits>

namespace vectorine {
namespace {

struct Extent {
  double minX = std::numeric_limits<double>::infinity(), minY = minX;
  double maxX = -minX, maxY = -minX;

  void include(SVGPoint p) {
    minX = std::min(minX, p.x);
    minY = std::min(minY, p.y);
    maxX = std::max(maxX, p.x);
    maxY = std::max(maxY, p.y);
  }
};

// Parameters in (0, 1) where one coordinate of a cubic has a turning point: the roots of the
// derivative a·t² + b·t + c.
template <class Visit>
void turningPoints(double p0, double p1, double p2, double p3, Visit&& visit) {
  // These are the derivative's coefficients divided by 3: B'(t)/3 = a·t² + b·t + c, for one
  // coordinate at a time.
  const double a = -p0 + 3 * p1 - 3 * p2 + p3, b = 2 * (p0 - 2 * p1 + p2), c = p1 - p0;
  auto check = [&](double t) {
    if (t > 0 && t < 1) visit(t);
  };
  // When a is nearly zero, the equation is linear. If b is also nearly zero, there is no turning
  // point.
  if (std::fabs(a) < 1e-12) {
    if (std::fabs(b) > 1e-12) check(-c / b);
    return;
  }
  const double disc = b * b - 4 * a * c;
  if (disc < 0) return;
  const double root = std::sqrt(disc);
  check((-b + root) / (2 * a));
  check((-b - root) / (2 * a));
}

}  // namespace

SVGRect boundsOfSubpaths(const std::vector<SVGSubpath>& subpaths) {
  Extent extent;
  for (const auto& sp : subpaths) {
    extent.include(sp.start);
    SVGPoint p0 = sp.start;
    for (const auto& c : sp.curves) {
      extent.include(c.end);
      auto pointAt = [&](double t) {
        const double u = 1 - t;
        const double w0 = u * u * u, w1 = 3 * u * u * t, w2 = 3 * u * t * t, w3 = t * t * t;
        extent.include({w0 * p0.x + w1 * c.control1.x + w2 * c.control2.x + w3 * c.end.x,
                        w0 * p0.y + w1 * c.control1.y + w2 * c.control2.y + w3 * c.end.y});
      };
      turningPoints(p0.x, c.control1.x, c.control2.x, c.end.x, pointAt);
      turningPoints(p0.y, c.control1.y, c.control2.y, c.end.y, pointAt);
      // Each segment starts where the previous one ended, so p0 is carried along.
      p0 = c.end;
    }
  }
  // Min is greater than max only when no point was included, which gives the empty rectangle.
  if (extent.minX > extent.maxX) return {};
  return {extent.minX, extent.minY, extent.maxX - extent.minX, extent.maxY - extent.minY};
}

}  // namespace vectorine
