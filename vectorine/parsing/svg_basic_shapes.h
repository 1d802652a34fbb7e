#pragma once
// Outlines of the basic shape elements, in the element's own coordinates.

#include <string_view>
#include <vector>

#include "vectorine/svg_records.h"

namespace vectorine {

// A width or height of 0 or less gives no outline. Missing radii take the other's value and
// both are clamped to half the side.
std::vector<SVGSubpath> rectOutline(double x, double y, double width, double height,
                                    std::optional<double> rx, std::optional<double> ry);
std::vector<SVGSubpath> ellipseOutline(double cx, double cy, double rx, double ry);
std::vector<SVGSubpath> lineOutline(SVGPoint from, SVGPoint to);

struct SVGPointListResult {
  std::vector<SVGSubpath> subpaths;
  bool overLimit = false;
};
// `points` of polyline and polygon: read up to the first error; an odd last number is dropped.
SVGPointListResult pointListOutline(std::string_view points, bool closed);

}  // namespace vectorine
