/*
 * Runs one fuzz input through parsing, a check of the parsed records and two renders, and returns
 * text naming the first problem found, or an empty string when there is none. A failed parse is
 * accepted, except that empty input must fail with emptyData. A successful parse goes to
 * checkRecords. It looks at the size, then at each shape's fields, subpaths, curves and gradient
 * paints, and returns at the first violation. Rendering runs only when checkRecords returns empty.
 */
#pragma once
// One fuzz input through the whole kit: parse, check the records, render.

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "vectorine/svg_parser.h"
#include "vectorine/svg_renderer.h"

namespace vectorine::fuzzing {

// Empty when the records are sound; else what is wrong with them.
inline std::string checkRecords(const ParsedSVG& svg) {
  auto finite = [](SVGPoint p) { return std::isfinite(p.x) && std::isfinite(p.y); };
  // Written as !(x >= 0) rather than x < 0 so that NaN, which fails every comparison, is rejected
  // along with negative sizes.
  if (!(svg.size.width >= 0) || !(svg.size.height >= 0)) return "negative or NaN size";
  for (const SVGShape& shape : svg.shapes) {
    // The same negated form keeps NaN out, so opacity must lie in the closed range 0 to 1.
    if (!(shape.opacity >= 0 && shape.opacity <= 1)) return "opacity out of range";
    if (!(shape.strokeWidth >= 0) || !std::isfinite(shape.strokeWidth)) return "bad stroke width";
    // A shape without a dash passes, and a dash pattern of up to 8 entries is allowed.
    if (shape.dash && shape.dash->pattern.size() > 8) return "dash longer than 8";
    for (const SVGSubpath& sp : shape.subpaths) {
      if (sp.curves.empty()) return "subpath without segments";
      if (!finite(sp.start)) return "non-finite start";
      for (const CubicBezier& c : sp.curves) {
        if (!finite(c.control1) || !finite(c.control2) || !finite(c.end)) return "non-finite curve";
      }
    }
    // Fill and stroke are checked alike; only linear and radial gradients carry stops, so any
    // other paint leaves stops null and is skipped.
    for (const SVGPaint* paint : {&shape.fill, &shape.stroke}) {
      const std::vector<SVGGradientStop>* stops = nullptr;
      if (auto* linear = std::get_if<SVGLinearGradient>(paint)) stops = &linear->stops;
      if (auto* radial = std::get_if<SVGRadialGradient>(paint)) {
        stops = &radial->stops;
        // The focal point must lie strictly inside the unit circle: (0.6, 0.8) has hypot 1 and is
        // rejected, and (0.6, 0.7) passes.
        if (std::hypot(radial->fx, radial->fy) >= 1) return "focal point outside the circle";
      }
      if (!stops) continue;
      // last starts at 0, so the first offset must be at least 0. Offsets may repeat but not fall:
      // {0, 0.5, 0.5, 1} passes, and {0.3, 0.2} fails at the second stop.
      float last = 0;
      for (const SVGGradientStop& stop : *stops) {
        if (!(stop.offset >= last && stop.offset <= 1)) return "stop offsets out of order";
        last = stop.offset;
      }
    }
  }
  return {};
}

// Answers the problem found, or empty.
inline std::string exerciseSVGInput(const std::uint8_t* data, std::size_t size) {
  auto result = SVGParser::parse(std::span<const std::uint8_t>(data, size));
  if (!result) {
    // For a failed parse, only the error reported for empty input is checked; any other failure
    // reason counts as a correct rejection.
    if (size == 0 && result.error != SVGParseError::emptyData) return "empty input not emptyData";
    return {};
  }
  if (std::string problem = checkRecords(*result.svg); !problem.empty()) return problem;
  const SVGRenderer renderer(*result.svg);
  // The two renders differ in size, scale and tint, with no tint and then a half-transparent blue;
  // a false result from either one is reported.
  if (!renderer.renderToImage({16, 16}, 1, std::nullopt)) return "render of a small image failed";
  if (!renderer.renderToImage({8, 12}, 2, SVGColor{0, 0, 1, 0.5f})) return "tinted render failed";
  return {};
}

}  // namespace vectorine::fuzzing
