/*
 * Appends parsed subpaths to a Cairo context's current path and reports whether any subpath was
 * added.
 */
#include "vectorine/svg_path_builder.h"

#include <cmath>

namespace vectorine {
namespace {

bool finite(SVGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); }

bool allFinite(const SVGSubpath& subpath) {
  if (!finite(subpath.start)) return false;
  for (const auto& c : subpath.curves) {
    if (!finite(c.control1) || !finite(c.control2) || !finite(c.end)) return false;
  }
  return true;
}

}  // namespace

bool SVGPathBuilder::buildPath(cairo_t* cr, const SVGShape& shape) {
  bool added = false;
  for (const auto& subpath : shape.subpaths) {
    // A subpath with any non-finite point is skipped whole, so Cairo never gets NaN or infinity.
    if (subpath.curves.empty() || !allFinite(subpath)) continue;
    // Appends without clearing; callers call cairo_new_path first.
    cairo_move_to(cr, subpath.start.x, subpath.start.y);
    for (const auto& c : subpath.curves) {
      cairo_curve_to(cr, c.control1.x, c.control1.y, c.control2.x, c.control2.y, c.end.x, c.end.y);
    }
    if (subpath.isClosed) cairo_close_path(cr);
    added = true;
  }
  return added;
}

}  // namespace vectorine
