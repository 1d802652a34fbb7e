#include "replay_paths.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel::canvas {
namespace {

// Cairo keeps device coordinates in 24.8 fixed point (about ±8.4 million): arcs larger than that
// cannot be drawn correctly anyway, and Cairo would spend seconds flattening them.
constexpr double kMaxDeviceRadius = 8e6;

bool drawableRadius(cairo_t* cr, double radius) {
  double ax = radius, ay = 0, bx = 0, by = radius;
  cairo_user_to_device_distance(cr, &ax, &ay);
  cairo_user_to_device_distance(cr, &bx, &by);
  return std::hypot(ax, ay) <= kMaxDeviceRadius && std::hypot(bx, by) <= kMaxDeviceRadius;
}

}  // namespace

void addArc(cairo_t* cr, double x, double y, double radius, double startAngle, double endAngle, bool increasing) {
  if (!drawableRadius(cr, radius)) return;
  constexpr double kTurn = 2 * std::numbers::pi;
  const double start = std::fmod(startAngle, kTurn);
  double sweep = increasing ? endAngle - startAngle : startAngle - endAngle;  // in the arc's own direction
  if (sweep >= kTurn) {
    sweep = kTurn;
  } else if (sweep < 0) {
    // A sweep against the direction goes the long way round to the same end angle.
    sweep = std::fmod(sweep, kTurn);
    if (sweep < 0) sweep += kTurn;
  }
  if (increasing) {
    cairo_arc(cr, x, y, radius, start, start + sweep);
  } else {
    cairo_arc_negative(cr, x, y, radius, start, start - sweep);
  }
}

void addRoundRect(cairo_t* cr, double x, double y, double w, double h, double radius) {
  double r = std::min(radius, w / 2);
  r = std::min(r, h / 2);
  if (r < 0 || std::isnan(r)) r = 0;
  if (r == 0 || !drawableRadius(cr, r)) {
    cairo_rectangle(cr, x, y, w, h);
    return;
  }
  constexpr double kQuarter = std::numbers::pi / 2;
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -kQuarter, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, kQuarter);
  cairo_arc(cr, x + r, y + h - r, r, kQuarter, 2 * kQuarter);
  cairo_arc(cr, x + r, y + r, r, 2 * kQuarter, 3 * kQuarter);
  cairo_close_path(cr);
}

void addQuadraticCurve(cairo_t* cr, double cpx, double cpy, double x, double y) {
  if (!cairo_has_current_point(cr)) return;
  double x0 = 0;
  double y0 = 0;
  cairo_get_current_point(cr, &x0, &y0);
  cairo_curve_to(cr, x0 + 2.0 / 3.0 * (cpx - x0), y0 + 2.0 / 3.0 * (cpy - y0), x + 2.0 / 3.0 * (cpx - x),
                 y + 2.0 / 3.0 * (cpy - y), x, y);
}

}  // namespace vantrel::canvas
