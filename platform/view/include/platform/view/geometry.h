#pragma once
// Points, sizes, rectangles and 2D affine transforms in points, with a top-left origin and y
// growing downwards everywhere in the view layer.

#include <algorithm>
#include <cmath>

namespace platform::view {

struct Point {
  double x = 0;
  double y = 0;
  friend bool operator==(const Point&, const Point&) = default;
};

struct Size {
  double width = 0;
  double height = 0;
  bool isEmpty() const { return !(width > 0) || !(height > 0); }
  friend bool operator==(const Size&, const Size&) = default;
};

struct Rect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;

  Rect() = default;
  Rect(double x_, double y_, double w, double h) : x(x_), y(y_), width(w), height(h) {}
  Rect(Point origin, Size size) : x(origin.x), y(origin.y), width(size.width), height(size.height) {}

  Point origin() const { return {x, y}; }
  Size size() const { return {width, height}; }
  double minX() const { return x; }
  double minY() const { return y; }
  double maxX() const { return x + width; }
  double maxY() const { return y + height; }
  double midX() const { return x + width / 2; }
  double midY() const { return y + height / 2; }
  bool isEmpty() const { return !(width > 0) || !(height > 0); }
  bool contains(Point p) const { return p.x >= x && p.x < maxX() && p.y >= y && p.y < maxY(); }
  bool intersects(const Rect& o) const {
    return !isEmpty() && !o.isEmpty() && x < o.maxX() && o.x < maxX() && y < o.maxY() && o.y < maxY();
  }
  Rect intersection(const Rect& o) const;
  // The smallest rectangle holding both; an empty rectangle does not count.
  Rect united(const Rect& o) const;
  Rect insetBy(double dx, double dy) const { return {x + dx, y + dy, width - 2 * dx, height - 2 * dy}; }
  Rect offsetBy(double dx, double dy) const { return {x + dx, y + dy, width, height}; }
  // Grown outwards to whole numbers.
  Rect integral() const;
  friend bool operator==(const Rect&, const Rect&) = default;
};

// Room kept free inside a rectangle's edges.
struct EdgeInsets {
  double top = 0;
  double left = 0;
  double bottom = 0;
  double right = 0;
  friend bool operator==(const EdgeInsets&, const EdgeInsets&) = default;
};

// x' = a·x + c·y + tx, y' = b·x + d·y + ty (the column-vector convention of Cairo).
struct AffineTransform {
  double a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static AffineTransform identity() { return {}; }
  static AffineTransform translation(double x, double y) { return {1, 0, 0, 1, x, y}; }
  static AffineTransform scale(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }
  static AffineTransform rotation(double radians);

  bool isIdentity() const { return *this == AffineTransform{}; }
  // this applied after `first`.
  AffineTransform concatenatedAfter(const AffineTransform& first) const;
  // `then` applied after this.
  AffineTransform then(const AffineTransform& next) const { return next.concatenatedAfter(*this); }
  bool invertible() const { return std::fabs(a * d - b * c) > 1e-12; }
  AffineTransform inverted() const;  // the identity when not invertible
  Point apply(Point p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Rect applyToRect(const Rect& r) const;  // bounding box of the mapped corners
  friend bool operator==(const AffineTransform&, const AffineTransform&) = default;
};

// Components of an affine transform, interpolated one by one by animations so that a rotation
// turns instead of shrinking through the midpoint.
struct DecomposedTransform {
  double translateX = 0, translateY = 0;
  double scaleX = 1, scaleY = 1;
  double angle = 0;  // radians
  double skew = 0;

  static DecomposedTransform from(const AffineTransform& t);
  AffineTransform compose() const;
};

AffineTransform interpolate(const AffineTransform& from, const AffineTransform& to, double progress);
Rect interpolate(const Rect& from, const Rect& to, double progress);
inline double interpolate(double from, double to, double progress) { return from + (to - from) * progress; }

}  // namespace platform::view
