/*
 * Draws a linear or radial Cairo gradient over a layer's outline, on top of the contents the base
 * Layer draws. Start and end points are fractions of the presentation frame. Each setter calls
 * changed() so the layer is redrawn, and drawContent builds a new pattern on each call.
 */
#include "platform/view/gradient_layer.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>

namespace platform::view {

void GradientLayer::setType(Type type) {
  if (type == type_) return;
  type_ = type;
  changed();
}

void GradientLayer::setColors(std::vector<Color> colors) {
  colors_ = std::move(colors);
  changed();
}

// Locations count only when there are exactly as many as there are colours; see drawContent.
void GradientLayer::setLocations(std::vector<double> locations) {
  locations_ = std::move(locations);
  changed();
}

void GradientLayer::setPoints(Point start, Point end) {
  if (start == start_ && end == end_) return;
  start_ = start;
  end_ = end;
  changed();
}

void GradientLayer::drawContent(cairo_t* cr) {
  Layer::drawContent(cr);
  if (colors_.empty()) return;
  const Rect f = presentationFrame();
  const double w = f.width, h = f.height;
  if (!(w > 0) || !(h > 0)) return;
  auto finite = [](double v, double fallback) { return std::isfinite(v) ? v : fallback; };

  cairo_pattern_t* pattern = nullptr;
  if (type_ == Type::Radial) {
    // A unit circle stretched to the ellipse's radii.
    const double rx = std::fabs(finite(end_.x - start_.x, 0)) * w;
    const double ry = std::fabs(finite(end_.y - start_.y, 0)) * h;
    if (!(rx > 0) || !(ry > 0)) return;
    pattern = cairo_pattern_create_radial(0, 0, 0, 0, 0, 1);
    cairo_matrix_t m;  // maps user space to pattern space
    cairo_matrix_init_scale(&m, 1 / rx, 1 / ry);
    // The translation applies first: a user point has the centre subtracted and is then divided by
    // the radii, so (200, 50) maps to (1, 0) on the unit circle, which is the last stop.
    cairo_matrix_translate(&m, -finite(start_.x, 0.5) * w, -finite(start_.y, 0.5) * h);
    cairo_pattern_set_matrix(pattern, &m);
  } else {
    pattern = cairo_pattern_create_linear(finite(start_.x, 0.5) * w, finite(start_.y, 0) * h,
                                          finite(end_.x, 0.5) * w, finite(end_.y, 1) * h);
  }
  // Pad keeps the end colours beyond the first and last stops.
  cairo_pattern_set_extend(pattern, CAIRO_EXTEND_PAD);
  const std::size_t n = colors_.size();
  for (std::size_t i = 0; i < n; ++i) {
    // Stops are spaced evenly by default: three colours give 0, 0.5 and 1. A non-finite location
    // keeps its even offset.
    double offset = n == 1 ? 0 : double(i) / double(n - 1);
    if (locations_.size() == n && std::isfinite(locations_[i])) offset = std::clamp(locations_[i], 0.0, 1.0);
    const Color& c = colors_[i];
    cairo_pattern_add_color_stop_rgba(pattern, offset, c.red, c.green, c.blue, c.alpha);
  }
  cairo_save(cr);
  cairo_new_path(cr);
  addOutlinePath(cr);
  cairo_set_source(cr, pattern);
  cairo_fill(cr);
  cairo_restore(cr);
  cairo_pattern_destroy(pattern);
}

}  // namespace platform::view
