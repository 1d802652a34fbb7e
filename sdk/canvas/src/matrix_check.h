#pragma once
// Cairo puts a context into a permanent error state on a singular or non-finite matrix; such
// matrices are caught before they reach it.

#include <cairo.h>

#include <cmath>

namespace vantrel::canvas {

inline bool finiteMatrix(const cairo_matrix_t& m) {
  return std::isfinite(m.xx) && std::isfinite(m.yx) && std::isfinite(m.xy) && std::isfinite(m.yy) &&
         std::isfinite(m.x0) && std::isfinite(m.y0);
}

inline bool usableMatrix(const cairo_matrix_t& m) {
  if (!finiteMatrix(m)) return false;
  cairo_matrix_t inverse = m;
  return cairo_matrix_invert(&inverse) == CAIRO_STATUS_SUCCESS && finiteMatrix(inverse);
}

}  // namespace vantrel::canvas
