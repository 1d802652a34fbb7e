/*
 * Rectangle and 2D affine-transform arithmetic: overlap, union and pixel snapping of rects, and
 * composing, inverting and bounding transforms. Interpolating two transforms goes through
 * DecomposedTransform: from() splits each end into translation, rotation angle, skew and scale,
 * the parts are blended one by one with the angle taking the shorter turn, and compose() rebuilds
 * a matrix. A rotation therefore turns through its angles instead of blending raw matrix entries,
 * which would shrink a half turn to nothing at the midpoint.
 */
#include "platform/view/geometry.h"

#include <numbers>

namespace platform::view {

// Overlap of the two rects. No overlap, an overlap that only touches along an edge, or a NaN edge
// fails the comparisons below and gives the default Rect.
Rect Rect::intersection(const Rect& o) const {
  const double left = std::max(x, o.x);
  const double top = std::max(y, o.y);
  const double right = std::min(maxX(), o.maxX());
  const double bottom = std::min(maxY(), o.maxY());
  if (!(right > left) || !(bottom > top)) return {};
  return {left, top, right - left, bottom - top};
}

// An empty operand is ignored rather than stretching the union out to its origin, so uniting with
// a default Rect returns the other rect.
Rect Rect::united(const Rect& o) const {
  if (o.isEmpty()) return *this;
  if (isEmpty()) return o;
  const double left = std::min(x, o.x);
  const double top = std::min(y, o.y);
  return {left, top, std::max(maxX(), o.maxX()) - left, std::max(maxY(), o.maxY()) - top};
}

// Grows outward to whole units: the origin is floored and the far edges are ceiled. For example, x
// 1.2 with width 2.5 has a far edge of 3.7, so the result is x 1 with width 3.
Rect Rect::integral() const {
  if (isEmpty()) return {};
  const double left = std::floor(x);
  const double top = std::floor(y);
  return {left, top, std::ceil(maxX()) - left, std::ceil(maxY()) - top};
}

AffineTransform AffineTransform::rotation(double radians) {
  const double c = std::cos(radians);
  const double s = std::sin(radians);
  // Field order is a, b, c, d: the first column is (cos, sin) and the second is (-sin, cos).
  return {c, s, -s, c, 0, 0};
}

AffineTransform AffineTransform::concatenatedAfter(const AffineTransform& f) const {
  // this ∘ f: apply f, then this.
  return {a * f.a + c * f.b,       b * f.a + d * f.b,       a * f.c + c * f.d,
          b * f.c + d * f.d,       a * f.tx + c * f.ty + tx, b * f.tx + d * f.ty + ty};
}

AffineTransform AffineTransform::inverted() const {
  const double det = a * d - b * c;
  // A near-singular matrix has no usable inverse, so the default AffineTransform is returned
  // instead.
  if (std::fabs(det) <= 1e-12) return {};
  const double ia = d / det, ib = -b / det, ic = -c / det, id = a / det;
  return {ia, ib, ic, id, -(ia * tx + ic * ty), -(ib * tx + id * ty)};
}

// Bounding box of the four transformed corners, so under rotation or skew the result can be larger
// than the transformed shape itself.
Rect AffineTransform::applyToRect(const Rect& r) const {
  const Point corners[4] = {apply({r.minX(), r.minY()}), apply({r.maxX(), r.minY()}),
                            apply({r.minX(), r.maxY()}), apply({r.maxX(), r.maxY()})};
  double left = corners[0].x, right = left, top = corners[0].y, bottom = top;
  for (const Point& p : corners) {
    left = std::min(left, p.x);
    right = std::max(right, p.x);
    top = std::min(top, p.y);
    bottom = std::max(bottom, p.y);
  }
  return {left, top, right - left, bottom - top};
}

DecomposedTransform DecomposedTransform::from(const AffineTransform& t) {
  // M = R(angle) · Skew(skew) · S(sx, sy), the usual QR-style split.
  DecomposedTransform out;
  out.translateX = t.tx;
  out.translateY = t.ty;
  double sx = std::hypot(t.a, t.b);
  if (sx < 1e-12) {
    // Degenerate first column: keep the scale, no rotation.
    out.scaleX = 0;
    out.scaleY = std::hypot(t.c, t.d);
    return out;
  }
  const double angle = std::atan2(t.b, t.a);
  const double det = t.a * t.d - t.b * t.c;
  // sy takes the sign of the determinant, so a mirrored matrix keeps its flip in scaleY while
  // angle stays that of the first column.
  const double sy = det / sx;
  // Shear: the component of the second column along the first, over sy.
  const double shear = (t.a * t.c + t.b * t.d) / (sx * sx);
  out.scaleX = sx;
  out.scaleY = sy;
  out.angle = angle;
  // compose() puts skew·sy along the first column, so dividing by sy makes that match the measured
  // component shear·sx. A near-zero sy divides by 1 instead.
  out.skew = shear * sx / (std::fabs(sy) > 1e-12 ? sy : 1.0);
  return out;
}

AffineTransform DecomposedTransform::compose() const {
  const AffineTransform rotate = AffineTransform::rotation(angle);
  const AffineTransform skewT{1, 0, skew, 1, 0, 0};
  const AffineTransform scaleT = AffineTransform::scale(scaleX, scaleY);
  AffineTransform m = rotate.concatenatedAfter(skewT.concatenatedAfter(scaleT));
  m.tx = translateX;
  m.ty = translateY;
  return m;
}

AffineTransform interpolate(const AffineTransform& from, const AffineTransform& to, double p) {
  // The ends are returned unchanged, so p outside [0, 1] never extrapolates and the endpoints come
  // back exactly, not through decompose and compose.
  if (p <= 0) return from;
  if (p >= 1) return to;
  DecomposedTransform a = DecomposedTransform::from(from);
  DecomposedTransform b = DecomposedTransform::from(to);
  // Turn the short way round.
  double delta = b.angle - a.angle;
  while (delta > std::numbers::pi) delta -= 2 * std::numbers::pi;
  while (delta < -std::numbers::pi) delta += 2 * std::numbers::pi;
  DecomposedTransform m;
  m.translateX = interpolate(a.translateX, b.translateX, p);
  m.translateY = interpolate(a.translateY, b.translateY, p);
  m.scaleX = interpolate(a.scaleX, b.scaleX, p);
  m.scaleY = interpolate(a.scaleY, b.scaleY, p);
  // Example: angles of 170° and -170° give a delta of -340°, which wraps to 20°, so the turn
  // passes through 180° rather than back through 0°.
  m.angle = a.angle + delta * p;
  m.skew = interpolate(a.skew, b.skew, p);
  return m.compose();
}

// Origin and size are each blended on their own.
Rect interpolate(const Rect& from, const Rect& to, double p) {
  return {interpolate(from.x, to.x, p), interpolate(from.y, to.y, p), interpolate(from.width, to.width, p),
          interpolate(from.height, to.height, p)};
}

}  // namespace platform::view
