#include "svg_gradient_pattern.h"

#include <cmath>
#include <vector>

namespace vectorine {
namespace {

// Pad extends both ends; reflect and repeat leave the shape unpainted outside the span.
cairo_extend_t extendFor(SVGSpread spread) {
  return spread == SVGSpread::pad ? CAIRO_EXTEND_PAD : CAIRO_EXTEND_NONE;
}

CairoPattern finish(cairo_pattern_t* raw, const std::array<float, 6>& xform,
                    const std::vector<SVGGradientStop>& stops, SVGSpread spread) {
  CairoPattern pattern(raw);
  if (stops.empty() || cairo_pattern_status(raw) != CAIRO_STATUS_SUCCESS) return nullptr;
  // The pattern matrix maps user space into pattern space, as xform maps the drawing into the
  // gradient's unit space. Cairo rejects a matrix it cannot invert, so check first.
  cairo_matrix_t matrix;
  cairo_matrix_init(&matrix, xform[0], xform[1], xform[2], xform[3], xform[4], xform[5]);
  cairo_matrix_t inverse = matrix;
  for (float v : xform) {
    if (!std::isfinite(v)) return nullptr;
  }
  if (cairo_matrix_invert(&inverse) != CAIRO_STATUS_SUCCESS) return nullptr;
  cairo_pattern_set_matrix(raw, &matrix);
  for (const auto& stop : stops) {
    const double offset = std::isfinite(stop.offset) ? stop.offset : 0.0;
    cairo_pattern_add_color_stop_rgba(raw, offset, stop.color.red, stop.color.green,
                                      stop.color.blue, stop.color.alpha);
  }
  cairo_pattern_set_extend(raw, extendFor(spread));
  if (cairo_pattern_status(raw) != CAIRO_STATUS_SUCCESS) return nullptr;
  return pattern;
}

}  // namespace

CairoPattern makeGradientPattern(const SVGLinearGradient& g) {
  return finish(cairo_pattern_create_linear(0, 0, 0, 1), g.xform, g.stops, g.spread);
}

CairoPattern makeGradientPattern(const SVGRadialGradient& g) {
  const double fx = std::isfinite(g.fx) ? g.fx : 0.0, fy = std::isfinite(g.fy) ? g.fy : 0.0;
  return finish(cairo_pattern_create_radial(fx, fy, 0, 0, 0, 1), g.xform, g.stops, g.spread);
}

}  // namespace vectorine
