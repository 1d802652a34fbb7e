#pragma once
// Gradient elements as written, and their resolution into paints for one shape.

#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "svg_length.h"
#include "svg_matrix.h"
#include "vectorine/svg_records.h"

namespace vectorine {

struct SVGGradientDefinition {
  bool radial = false;
  // Only the attributes written on the element (x1, cx, gradientUnits, spreadMethod, ...).
  std::map<std::string, std::string, std::less<>> attributes;
  std::string href;  // id of the gradient it inherits from, without '#'
  std::vector<SVGGradientStop> stops;
};

using SVGGradientTable = std::unordered_map<std::string, SVGGradientDefinition>;

// Names of the attributes a gradient element keeps.
bool isSVGGradientAttribute(std::string_view name);

// The paint a gradient gives a shape with the given bounds (in its own user space) and
// transform; nullopt when `id` names no gradient.
std::optional<SVGPaint> resolveSVGGradient(const SVGGradientTable& table, const std::string& id,
                                           const SVGRect& localBounds, const SVGMatrix& ctm,
                                           const SVGViewport& viewport);

}  // namespace vectorine
