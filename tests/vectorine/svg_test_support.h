/*
 * Test helpers that turn a failed parse or a paint of the wrong kind into a gtest failure and
 * still return a default-constructed value, so a test keeps running and reports every later
 * mismatch. The remaining helpers compare colours and points within tolerances and map a point
 * through a six-entry affine matrix.
 */
#pragma once

#include <gtest/gtest.h>

#include <string_view>

#include "vectorine/svg_parser.h"

namespace vectorine::testing {

inline ParsedSVG parseOrFail(std::string_view text) {
  auto result = SVGParser::parse(text);
  if (!result) {
    ADD_FAILURE() << "parse failed for: " << text;
    return {};
  }
  return *result.svg;
}

inline SVGColor colorOf(const SVGPaint& paint) {
  if (const auto* color = std::get_if<SVGColor>(&paint)) return *color;
  // index() is the position of the paint's alternative in the variant, which shows what kind of
  // paint arrived instead.
  ADD_FAILURE() << "paint is not a colour (index " << paint.index() << ")";
  return {};
}

inline void expectColor(const SVGPaint& paint, float r, float g, float b, float a) {
  const SVGColor c = colorOf(paint);
  EXPECT_NEAR(c.red, r, 1e-3);
  EXPECT_NEAR(c.green, g, 1e-3);
  EXPECT_NEAR(c.blue, b, 1e-3);
  EXPECT_NEAR(c.alpha, a, 1e-3);
}

inline void expectPoint(SVGPoint p, double x, double y, double tolerance = 1e-6) {
  EXPECT_NEAR(p.x, x, tolerance);
  EXPECT_NEAR(p.y, y, tolerance);
}

// Where a gradient's xform sends a drawing point.
inline SVGPoint toUnitSpace(const std::array<float, 6>& m, SVGPoint p) {
  // The entries are read as (a, b, c, d, e, f) with x' = a·x + c·y + e and y' = b·x + d·y + f; for
  // example, {2, 0, 0, 2, 1, 1} sends (3, 4) to (7, 9).
  return {m[0] * p.x + m[2] * p.y + m[4], m[1] * p.x + m[3] * p.y + m[5]};
}

}  // namespace vectorine::testing
