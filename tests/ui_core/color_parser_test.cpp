// Colour texts of every form, their failures, and getColor.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "style_parser.h"
#include "ui_core.h"

namespace {

// One parser case: the text and its expected colour packed as 0xRRGGBBAA, for example "#ff000080"
// gives 0xFF000080.
struct ColorCase {
  const char* text;
  std::optional<uint32_t> packed;  // none: no colour
};

// Worked values: "rgb(10.5,…)" rounds to 11 = 0x0B, "50 %" of 255 is 127.5 and rounds to 0x80, and
// alpha 0.25 gives 63.75, which rounds to 0x40. The table holds both "transparent" and failures,
// and getColor gives 0 for each.
const ColorCase kColors[] = {
    // Hexadecimal digits.
    {"#F00", 0xFF0000FFu},
    {"#f00f", 0xFF0000FFu},
    {"#FF0000", 0xFF0000FFu},
    {"#ff000080", 0xFF000080u},
    {"#ff00", 0xFFFF0000u},  // four digits: the last is alpha
    {"#ff000", std::nullopt},
    {"#", std::nullopt},
    {"#ff0000801", std::nullopt},
    {"#fg0", 0xFF0000FFu},       // a non-digit counts as 0
    {"#f0g000", 0xF00000FFu},    // a pair reads up to its first non-digit
    {"#g00000", 0x000000FFu},
    // Functional forms.
    {"rgb(255, 0, 0)", 0xFF0000FFu},
    {"RGB(100%,0%,0%)", 0xFF0000FFu},
    {"Rgba(255,0,0,0.5)", 0xFF000080u},
    {"rgba(255,0,0,128)", 0xFF000080u},
    {"rgba(0,0,0,50%)", 0x00000080u},
    {"rgba(0,0,0,1)", 0x000000FFu},
    {"rgba(0,0,0,-2)", 0x00000000u},
    {"rgb(300,-5,0)", 0xFF0000FFu},
    {"rgb(10.5, 0, 0)", 0x0B0000FFu},  // halves round away from zero
    {"rgb( 1 , 2 , 3 )", 0x010203FFu},
    {"rgb(50 %, 0, 0)", 0x800000FFu},  // '50 %' is a percentage
    {"rgb(1,2,3)xyz", 0x010203FFu},    // after ')' nothing is examined
    {"rgb(\t1,\n2,\r3)", 0x010203FFu},
    {"rgba(#00f, 0.25)", 0x0000FF40u},
    {"rgb(#ff0000)", 0xFF0000FFu},
    {"rgb(#f008)", 0xFF0000FFu},  // alpha digits ignored
    {"rgb(nan, 0, 0)", 0x000000FFu},
    {"rgb(1e400, 0, 0)", 0xFF0000FFu},
    {"rgb(255 0 0)", std::nullopt},  // commas are required
    {"rgb(1,2,3,4)", std::nullopt},
    {"rgba(1,2,3)", std::nullopt},
    {"rgb(1,2)", std::nullopt},
    {"rgb(", std::nullopt},
    {"rgb()", std::nullopt},
    {"rgb(1,2,3", std::nullopt},
    {"rgba(#00f)", std::nullopt},
    {"rgba(#00f, )", std::nullopt},
    {"rgb(#ff000)", std::nullopt},
    // Names: compared exactly.
    {"black", 0x000000FFu},
    {"white", 0xFFFFFFFFu},
    {"red", 0xFF0000FFu},
    {"green", 0x00FF00FFu},
    {"blue", 0x0000FFFFu},
    {"yellow", 0xFFFF00FFu},
    {"cyan", 0x00FFFFFFu},
    {"magenta", 0xFF00FFFFu},
    {"gray", 0x808080FFu},
    {"orange", 0xFFA500FFu},
    {"purple", 0x800080FFu},
    {"brown", 0xA52A2AFFu},
    {"transparent", 0x00000000u},
    {"clear", 0xFFFFFF00u},
    {"Red", std::nullopt},
    {" red", std::nullopt},
    {"red ", std::nullopt},
    {"grey", std::nullopt},
    {"", std::nullopt},
};

// `out` starts at a sentinel so each failing case can show that the output was left untouched.
// getColor must agree with tryParseColor on every text, and gives 0 on failure.
TEST(ColorParserTest, EveryFormAndItsFailures) {
  for (const ColorCase& c : kColors) {
    SCOPED_TRACE(c.text);
    uint32_t out = 0xDEADBEEFu;
    const bool ok = cuicore::tryParseColor(c.text, out);
    ASSERT_EQ(ok, c.packed.has_value());
    if (ok) {
      EXPECT_EQ(out, *c.packed) << std::hex << out;
      EXPECT_EQ(getColor(c.text), *c.packed);
    } else {
      EXPECT_EQ(out, 0xDEADBEEFu) << "left untouched";
      EXPECT_EQ(getColor(c.text), 0u);
    }
  }
  uint32_t out = 1;
  // A null text fails in both functions.
  EXPECT_FALSE(cuicore::tryParseColor(nullptr, out));
  EXPECT_EQ(getColor(nullptr), 0u);
}

TEST(ColorParserTest, HexBodyCountsAndPieces) {
  uint32_t r = 9, g = 9, b = 9, a = 9;
  // Five digits is no valid count, yet alpha is already set to 255 when the call returns false.
  EXPECT_FALSE(cuicore::parseHexBody("12345", 5, r, g, b, a));
  EXPECT_EQ(a, 255u) << "alpha is set before the count is looked at";
  // With four digits each one is doubled, so "abcd" gives 0xAA, 0xBB, 0xCC and 0xDD.
  EXPECT_TRUE(cuicore::parseHexBody("abcd", 4, r, g, b, a));
  EXPECT_EQ(r, 0xAAu);
  EXPECT_EQ(g, 0xBBu);
  EXPECT_EQ(b, 0xCCu);
  EXPECT_EQ(a, 0xDDu);
  // Only count characters are read, whatever follows.
  EXPECT_TRUE(cuicore::parseHexBody("102030ff", 6, r, g, b, a));
  EXPECT_EQ(a, 255u);

  // The token reader skips leading spaces, accepts a space before '%', and moves the pointer to
  // the first character after the token, here the ','.
  const char* text = "  12.5 %  ,";
  double value = 0;
  bool percent = false;
  ASSERT_TRUE(cuicore::parseCssNumberToken(text, value, percent));
  EXPECT_DOUBLE_EQ(value, 12.5);
  EXPECT_TRUE(percent);
  EXPECT_EQ(*text, ',');
  const char* empty = "   ";
  EXPECT_FALSE(cuicore::parseCssNumberToken(empty, value, percent));
  const char* word = "abc";
  EXPECT_FALSE(cuicore::parseCssNumberToken(word, value, percent));
  // All six C whitespace characters are skipped.
  EXPECT_STREQ(cuicore::skipSpaces(" \t\n\v\f\rx"), "x");
}

}  // namespace
