#pragma once
// Lengths with units, resolved to pixels.

#include <optional>
#include <string_view>

namespace vectorine {

enum class SVGLengthAxis { horizontal, vertical, other };

struct SVGViewport {
  double width = 0;
  double height = 0;
  // What a percentage of `axis` is measured against.
  double reference(SVGLengthAxis axis) const;
};

// A length in pixels; none when malformed, not finite or beyond the coordinate limit.
std::optional<double> parseSVGLength(std::string_view text, SVGLengthAxis axis,
                                     const SVGViewport& viewport);

// A length that may be a percentage; true in `isPercent` when it was one (value then a fraction).
struct SVGLengthValue {
  double value = 0;
  bool isPercent = false;
};
std::optional<SVGLengthValue> parseSVGLengthValue(std::string_view text);

}  // namespace vectorine
