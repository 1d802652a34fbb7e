/*
 * Converts length text to pixels. The number is read with the shared scanner and the unit becomes
 * a fixed factor, while a percentage stays a fraction until a viewport axis gives it a size.
 */
#include "svg_length.h"

#include <cmath>

#include "svg_color_parser.h"
#include "svg_limits.h"
#include "svg_number_scanner.h"

namespace vectorine {
namespace {

// Units match case-insensitively, and em and ex use fixed sizes. For example, "12pt" gives 12 ×
// 96/72 = 16 px.
std::optional<double> unitFactor(std::string_view unit) {
  if (unit.empty() || equalsIgnoringCase(unit, "px")) return 1.0;
  if (equalsIgnoringCase(unit, "pt")) return 96.0 / 72.0;
  if (equalsIgnoringCase(unit, "pc")) return 16.0;
  if (equalsIgnoringCase(unit, "mm")) return 96.0 / 25.4;
  if (equalsIgnoringCase(unit, "cm")) return 96.0 / 2.54;
  if (equalsIgnoringCase(unit, "in")) return 96.0;
  if (equalsIgnoringCase(unit, "em")) return 16.0;
  if (equalsIgnoringCase(unit, "ex")) return 8.0;
  return std::nullopt;
}

bool withinLimits(double v) { return std::isfinite(v) && std::fabs(v) <= limits::kMaxCoordinate; }

}  // namespace

double SVGViewport::reference(SVGLengthAxis axis) const {
  switch (axis) {
    case SVGLengthAxis::horizontal: return width;
    case SVGLengthAxis::vertical: return height;
    // For a 300×400 viewport this is sqrt((90000 + 160000) / 2) ≈ 353.6.
    case SVGLengthAxis::other: return std::sqrt((width * width + height * height) / 2.0);
  }
  return 0;
}

std::optional<SVGLengthValue> parseSVGLengthValue(std::string_view text) {
  SVGNumberScanner s(trimSVGWhitespace(text));
  auto number = s.readNumber();
  if (!number) return std::nullopt;
  const std::string_view unit = s.rest();
  // The percent sign must follow the number directly and is matched exactly. The fraction is
  // range-checked only once parseSVGLength has scaled it.
  if (unit == "%") return SVGLengthValue{*number / 100.0, true};
  auto factor = unitFactor(unit);
  if (!factor) return std::nullopt;
  const double value = *number * *factor;
  // The scanner limits only the bare number, and a unit can push it past the limit, as "1e6in"
  // does at 9.6e7.
  if (!withinLimits(value)) return std::nullopt;
  return SVGLengthValue{value, false};
}

std::optional<double> parseSVGLength(std::string_view text, SVGLengthAxis axis,
                                     const SVGViewport& viewport) {
  auto length = parseSVGLengthValue(text);
  if (!length) return std::nullopt;
  const double value = length->isPercent ? length->value * viewport.reference(axis) : length->value;
  if (!withinLimits(value)) return std::nullopt;
  return value;
}

}  // namespace vectorine
