// Corner radii and transform texts.
#include <cmath>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "style_parser.h"

namespace {

// Radii are listed top-left, top-right, bottom-right, bottom-left. nullopt means the parse must
// fail.
struct RadiusCase {
  const char* text;
  std::optional<std::array<float, 4>> radii;
  bool perCorner;
};

// In the accepted four-value cases, the non-zero corners share one value; "10px 20px 10px 20px" is
// rejected. Four equal values collapse to perCorner false. A percentage is taken as plain points,
// and em is measured from the font size 14 passed in, so 2em gives 28.
TEST(RadiusParserTest, OneOrFourEqualRadii) {
  const RadiusCase cases[] = {
      {"8px", std::array<float, 4>{8, 8, 8, 8}, false},
      {"  8px  ", std::array<float, 4>{8, 8, 8, 8}, false},
      {"8px 0 0 8px", std::array<float, 4>{8, 0, 0, 8}, true},
      {"10px 0 10px 0", std::array<float, 4>{10, 0, 10, 0}, true},
      {"4px\t4px 4px 4px", std::array<float, 4>{4, 4, 4, 4}, false},
      {"50%", std::array<float, 4>{50, 50, 50, 50}, false},  // a percentage as points
      {"2em", std::array<float, 4>{28, 28, 28, 28}, false},
      {"0", std::array<float, 4>{0, 0, 0, 0}, false},
      {"10px 20px 10px 20px", std::nullopt, false},
      {"8px 4px", std::nullopt, false},
      {"8px / 4px", std::nullopt, false},
      {"-1px", std::nullopt, false},
      {"1px 1px 1px 1px 1px", std::nullopt, false},
      {"", std::nullopt, false},
      {"   ", std::nullopt, false},
  };
  for (const RadiusCase& c : cases) {
    SCOPED_TRACE(c.text);
    // The -1 sentinels show that a failed parse writes nothing into out.
    cuicore::BorderRadiusValue out{-1, -1, -1, -1, false};
    bool dynamic = false;
    // The length is passed separately from the text, and the font size is the em base.
    const bool ok =
        cuicore::parseBorderRadius(c.text, std::string(c.text).size(), 14, dynamic, out);
    ASSERT_EQ(ok, c.radii.has_value());
    if (!ok) {
      EXPECT_EQ(out.topLeft, -1) << "left untouched";
      continue;
    }
    EXPECT_FLOAT_EQ(out.topLeft, (*c.radii)[0]);
    EXPECT_FLOAT_EQ(out.topRight, (*c.radii)[1]);
    EXPECT_FLOAT_EQ(out.bottomRight, (*c.radii)[2]);
    EXPECT_FLOAT_EQ(out.bottomLeft, (*c.radii)[3]);
    EXPECT_EQ(out.perCorner, c.perCorner);
  }
  bool dynamic = false;
  cuicore::BorderRadiusValue out{};
  EXPECT_FALSE(cuicore::parseBorderRadius(nullptr, 0, 14, dynamic, out));
  // An em radius sets dynamic, so the value is resolved again when the font size changes.
  EXPECT_TRUE(cuicore::parseBorderRadius("2em", 3, 14, dynamic, out));
  EXPECT_TRUE(dynamic);
}

// These are the six free entries of a 2D affine matrix. They are placed into nine elements as {a,
// b, 0, c, d, 0, tx, ty, 1}.
struct TransformCase {
  const char* text;
  float a, b, c, d, tx, ty;
};

// For rotate(90deg), a = cos = 0, b = sin = 1 and c = −sin = −1; a bare number is read as degrees.
// Functions apply in writing order, so a translation written first is rotated: tx = 0, ty = 10.
// Unknown or wrongly cased functions leave the identity, while "scale(" reads 0 and zeroes a and
// d.
TEST(TransformParserTest, FunctionsComposeInWritingOrder) {
  const float c1 = std::cos(1.0f), s1 = std::sin(1.0f);
  const TransformCase cases[] = {
      {"", 1, 0, 0, 1, 0, 0},
      {"none", 1, 0, 0, 1, 0, 0},
      {"identity", 1, 0, 0, 1, 0, 0},
      {"rotate(90deg)", 0, 1, -1, 0, 0, 0},
      {"rotate(90)", 0, 1, -1, 0, 0, 0},
      {"rotate(1rad)", c1, s1, -s1, c1, 0, 0},
      {"scale(2, 3)", 2, 0, 0, 3, 0, 0},
      {"scale(2)", 2, 0, 0, 2, 0, 0},
      {"scale (2)", 2, 0, 0, 2, 0, 0},
      {"scaleX(2)", 2, 0, 0, 1, 0, 0},
      {"scaleY(3)", 1, 0, 0, 3, 0, 0},
      {"translateY(5px)", 1, 0, 0, 1, 0, 5},
      {"translateX(7px)", 1, 0, 0, 1, 7, 0},
      {"translate(5px 6px)", 1, 0, 0, 1, 5, 6},
      {"translate(50%, 10px)", 1, 0, 0, 1, 50, 10},
      {"translate(4px)", 1, 0, 0, 1, 4, 0},
      {"translate(10px) rotate(90deg)", 0, 1, -1, 0, 0, 10},
      {"rotate(90deg) translate(10px)", 0, 1, -1, 0, 10, 0},
      {"translate(10px, 20px)\nscale(2)", 2, 0, 0, 2, 20, 40},
      {"skew(10deg)", 1, 0, 0, 1, 0, 0},
      {"rotateX(45deg)", 1, 0, 0, 1, 0, 0},
      {"translate3d(1px, 2px, 3px)", 1, 0, 0, 1, 0, 0},
      {"Scale(2)", 1, 0, 0, 1, 0, 0},  // letter case matters
      {"scale(", 0, 0, 0, 0, 0, 0},     // no number reads 0
  };
  for (const TransformCase& t : cases) {
    SCOPED_TRACE(t.text);
    const cuicore::TransformMatrix m = cuicore::parse_transform(t.text);
    const float expected[9] = {t.a, t.b, 0, t.c, t.d, 0, t.tx, t.ty, 1};
    for (size_t i = 0; i < 9; ++i) EXPECT_NEAR(m[i], expected[i], 1e-5f) << "element " << i;
  }
  EXPECT_EQ(cuicore::parse_transform(nullptr), cuicore::kIdentityTransform);
}

}  // namespace
