#pragma once
// The outline of one shape as a Cairo path.

#include <cairo.h>

#include "vectorine/svg_records.h"

namespace vectorine {

struct SVGPathBuilder {
  SVGPathBuilder() = delete;

  // Appends the shape's subpaths to the context's current path, in the context's user space.
  // Subpaths with coordinates that are not finite are left out. Answers whether anything was
  // added.
  static bool buildPath(cairo_t* cr, const SVGShape& shape);
};

}  // namespace vectorine
