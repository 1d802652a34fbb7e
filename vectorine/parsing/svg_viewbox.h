#pragma once
// The root's viewBox and preserveAspectRatio: how the drawing maps onto the picture's pixels.

#include <optional>
#include <string_view>

#include "svg_matrix.h"
#include "vectorine/svg_records.h"

namespace vectorine {

struct SVGViewBoxAlignment {
  enum class Align { min, mid, max };
  bool none = false;  // stretch, ignoring the aspect
  Align x = Align::mid;
  Align y = Align::mid;
  bool slice = false;  // cover instead of fit
};

// Four numbers with a positive width and height; none otherwise.
std::optional<SVGRect> parseSVGViewBox(std::string_view text);
// Unreadable text gives the default, xMidYMid meet.
SVGViewBoxAlignment parseSVGPreserveAspectRatio(std::string_view text);
SVGMatrix viewBoxTransform(const SVGRect& viewBox, const SVGSize& size,
                           const SVGViewBoxAlignment& alignment);

}  // namespace vectorine
