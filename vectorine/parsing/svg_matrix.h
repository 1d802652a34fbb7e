#pragma once
// 2D affine map x' = a·x + c·y + e, y' = b·x + d·y + f.

#include <optional>

#include "vectorine/svg_records.h"

namespace vectorine {

struct SVGMatrix {
  double a = 1, b = 0, c = 0, d = 1, e = 0, f = 0;

  static SVGMatrix translation(double tx, double ty) { return {1, 0, 0, 1, tx, ty}; }
  static SVGMatrix scaling(double sx, double sy) { return {sx, 0, 0, sy, 0, 0}; }

  SVGPoint apply(SVGPoint p) const { return {a * p.x + c * p.y + e, b * p.x + d * p.y + f}; }
  // The scale that stroke widths and dash lengths follow.
  double averageScale() const;
  std::optional<SVGMatrix> inverted() const;
  bool isFinite() const;
};

// first applied after `inner`: result(p) = outer(inner(p)).
SVGMatrix concat(const SVGMatrix& outer, const SVGMatrix& inner);

}  // namespace vectorine
