// Elliptical arcs as cubic Béziers, from the endpoint parameterisation of SVG path data.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "svg_subpath_builder.h"

namespace vectorine {
namespace {

// Gives the signed angle from u to v in (-π, π]: atan2 of the cross product over the dot product,
// so the sign tells the turning direction.
double vectorAngle(double ux, double uy, double vx, double vy) {
  return std::atan2(ux * vy - uy * vx, ux * vx + uy * vy);
}

}  // namespace

void appendSVGArc(SVGSubpathBuilder& builder, double rx, double ry, double xAxisRotationDegrees,
                  bool largeArc, bool sweep, SVGPoint end) {
  const SVGPoint start = builder.current();
  if (start.x == end.x && start.y == end.y) return;  // an arc to its own start draws nothing
  rx = std::fabs(rx);
  ry = std::fabs(ry);
  // A radius that is zero after taking absolute values turns the arc into a straight line to the
  // end point.
  if (rx == 0 || ry == 0) {
    builder.lineTo(end);
    return;
  }
  const double phi = xAxisRotationDegrees * std::numbers::pi / 180.0;
  const double cosPhi = std::cos(phi), sinPhi = std::sin(phi);
  // Half the chord, rotated by -phi into the ellipse's own axes, gives (x1p, y1p): the start
  // relative to the chord's midpoint. For example, a start of (0,0) and an end of (2,0) with no
  // rotation give x1p = -1 and y1p = 0.
  const double dx = (start.x - end.x) / 2.0, dy = (start.y - end.y) / 2.0;
  const double x1p = cosPhi * dx + sinPhi * dy;
  const double y1p = -sinPhi * dx + cosPhi * dy;
  // Radii too small for the two points grow until the arc just fits.
  const double lambda = (x1p * x1p) / (rx * rx) + (y1p * y1p) / (ry * ry);
  if (lambda > 1) {
    const double s = std::sqrt(lambda);
    rx *= s;
    ry *= s;
  }
  const double num = rx * rx * ry * ry - rx * rx * y1p * y1p - ry * ry * x1p * x1p;
  const double den = rx * rx * y1p * y1p + ry * ry * x1p * x1p;
  // In the example with rx = ry = 1, lambda is 1, so the radii stay as they are, num = 1 - 0 - 1 =
  // 0, coef = 0, and the centre is the midpoint (1,0). The max with 0 absorbs a slightly negative
  // quotient from rounding after the radii grow.
  double coef = den > 0 ? std::sqrt(std::max(0.0, num / den)) : 0.0;
  // There are two possible centres, and the sign picks the one that yields the requested pair of
  // large-arc and sweep flags.
  if (largeArc == sweep) coef = -coef;
  const double cxp = coef * (rx * y1p / ry);
  const double cyp = coef * -(ry * x1p / rx);
  const double cx = cosPhi * cxp - sinPhi * cyp + (start.x + end.x) / 2.0;
  const double cy = sinPhi * cxp + cosPhi * cyp + (start.y + end.y) / 2.0;

  const double ux = (x1p - cxp) / rx, uy = (y1p - cyp) / ry;
  const double vx = (-x1p - cxp) / rx, vy = (-y1p - cyp) / ry;
  // theta1 is the start angle and delta is the swept angle. In the example, u = (-1,0) and v =
  // (1,0), so theta1 = π and delta = π, which becomes -π when there is no sweep.
  const double theta1 = vectorAngle(1, 0, ux, uy);
  double delta = vectorAngle(ux, uy, vx, vy);
  if (!sweep && delta > 0) delta -= 2 * std::numbers::pi;
  if (sweep && delta < 0) delta += 2 * std::numbers::pi;
  // Extreme radii can give NaN or infinite values, and those fall back to a straight line.
  if (!std::isfinite(cx) || !std::isfinite(cy) || !std::isfinite(delta)) {
    builder.lineTo(end);
    return;
  }

  // One cubic per quarter turn at most.
  const int segments =
      std::clamp(static_cast<int>(std::ceil(std::fabs(delta) / (std::numbers::pi / 2) - 1e-9)), 1, 4);
  // The 1e-9 keeps an exact quarter turn at one segment. For delta = -π there are 2 segments, each
  // with a step of -π/2.
  const double step = delta / segments;
  // k·tangent is the handle length of a cubic that follows an elliptic arc of angle step. For a
  // quarter turn, k ≈ 0.5523.
  const double k = 4.0 / 3.0 * std::tan(step / 4.0);
  auto pointAt = [&](double angle) {
    const double ex = rx * std::cos(angle), ey = ry * std::sin(angle);
    return SVGPoint{cx + cosPhi * ex - sinPhi * ey, cy + sinPhi * ex + cosPhi * ey};
  };
  auto tangentAt = [&](double angle) {
    const double ex = -rx * std::sin(angle), ey = ry * std::cos(angle);
    return SVGPoint{cosPhi * ex - sinPhi * ey, sinPhi * ex + cosPhi * ey};
  };
  double angle = theta1;
  for (int i = 0; i < segments; ++i) {
    const double next = angle + step;
    const SVGPoint p0 = pointAt(angle), t0 = tangentAt(angle);
    const SVGPoint t1 = tangentAt(next);
    // The last segment ends exactly on the requested point.
    const SVGPoint p1 = i + 1 == segments ? end : pointAt(next);
    // The handles lie along the derivative at each end: forwards from p0 and backwards from p1.
    builder.cubicTo({p0.x + k * t0.x, p0.y + k * t0.y}, {p1.x - k * t1.x, p1.y - k * t1.y}, p1);
    angle = next;
  }
}

}  // namespace vectorine
