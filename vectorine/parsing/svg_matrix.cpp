/*
 * Implements the matrix helpers for scale estimation, inversion and composition.
 */
#include "svg_matrix.h"

#include <cmath>

namespace vectorine {

double SVGMatrix::averageScale() const {
  // This is the mean length of the two column vectors, so scaling(2, 4) gives 3.
  return (std::hypot(a, b) + std::hypot(c, d)) * 0.5;
}

std::optional<SVGMatrix> SVGMatrix::inverted() const {
  const double det = a * d - b * c;
  // A matrix whose determinant is under 1e-12 in magnitude has no inverse here, and the result is
  // refused if any entry overflows.
  if (!std::isfinite(det) || std::fabs(det) < 1e-12) return std::nullopt;
  const double inv = 1.0 / det;
  SVGMatrix m{d * inv, -b * inv, -c * inv, a * inv, (c * f - d * e) * inv, (b * e - a * f) * inv};
  if (!m.isFinite()) return std::nullopt;
  return m;
}

bool SVGMatrix::isFinite() const {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d) &&
         std::isfinite(e) && std::isfinite(f);
}

// For example, concat(scaling(2, 2), translation(1, 0)) moves a point by 1 and then doubles it,
// giving e = 2.
SVGMatrix concat(const SVGMatrix& outer, const SVGMatrix& inner) {
  return {outer.a * inner.a + outer.c * inner.b,
          outer.b * inner.a + outer.d * inner.b,
          outer.a * inner.c + outer.c * inner.d,
          outer.b * inner.c + outer.d * inner.d,
          outer.a * inner.e + outer.c * inner.f + outer.e,
          outer.b * inner.e + outer.d * inner.f + outer.f};
}

}  // namespace vectorine
