// Lengths with every unit, safe-area and comfort names, calc(), min(), max(), clamp() and
// their nesting.
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "core_state.h"
#include "style_parser.h"

namespace {

// One table row: the input text, the value parse_vw must write (an empty optional means parse_vw
// must return false) and the dynamic flag it must report.
struct LengthCase {
  const char* text;
  std::optional<float> points;  // none: not read
  // Checked only when the text parses; in the tables it is true for em, rem, viewport units, safe
  // and comfort names, and any expression holding one of them.
  bool dynamic;
};

// parse_vw reads the cuicore viewport and inset globals, so every case depends on SetUp having
// stored them first.
class LengthParserTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // A 300 x 200 viewport, insets top 20 and left 30, default comfort paddings.
    cuicore::vw = 3;
    cuicore::vh = 2;
    cuicore::vmin = 2;
    cuicore::vmax = 3;
    // The comfort names take the larger of an inset and a comfort padding: comfort-right is max(0,
    // 16) = 16 and comfort-bottom is max(4, 8) = 8.
    cuicore::safeTop = 20;
    cuicore::safeRight = 0;
    cuicore::safeBottom = 4;
    cuicore::safeLeft = 30;
  }
  void TearDown() override {
    // Zeroed so that no later test starts with this suite's viewport or insets.
    cuicore::vw = cuicore::vh = cuicore::vmin = cuicore::vmax = 0;
    cuicore::safeTop = cuicore::safeRight = cuicore::safeBottom = cuicore::safeLeft = 0;
  }

  void check(const LengthCase& c) {
    SCOPED_TRACE(c.text);
    // The sentinel shows that a failed parse leaves out unwritten.
    float out = -12345;
    bool dynamic = false;
    const std::string text = c.text;
    // The explicit length bounds the read; 14 is the em base, so "2em" gives 28 and "clamp(1em,
    // 2px, 3px)" gives 14.
    const bool ok = cuicore::parse_vw(text.c_str(), text.size(), out, dynamic, 14);
    // ASSERT stops this case on a mismatch, so the value checks never run against a result that
    // was not produced.
    ASSERT_EQ(ok, c.points.has_value());
    if (ok) {
      EXPECT_FLOAT_EQ(out, *c.points);
      EXPECT_EQ(dynamic, c.dynamic);
    } else {
      EXPECT_EQ(out, -12345) << "left untouched";
    }
  }
};

TEST_F(LengthParserTest, UnitsAndNames) {
  const LengthCase cases[] = {
      {"10px", 10, false},
      {"-2.5px", -2.5f, false},
      {"2em", 28, true},
      {"2rem", 28, true},  // only the last two bytes name the unit
      {"10vw", 30, true},
      {"10vh", 20, true},
      {"10vmin", 20, true},
      {"10vmax", 30, true},
      {"apx", 0, false},  // ends in a unit: the number read from the start is 0
      {"px", std::nullopt, false},
      {"10", std::nullopt, false},
      {"50%", std::nullopt, false},
      {"10pt", std::nullopt, false},
      {"", std::nullopt, false},
      {"safe-top", 20, true},
      {"safe-right", 0, true},
      {"safe-bottom", 4, true},
      {"safe-left", 30, true},
      {"comfort-top", 20, true},     // the larger of inset 20 and comfort 12
      {"comfort-right", 16, true},
      {"comfort-bottom", 8, true},
      {"comfort-left", 30, true},
      {"Safe-top", std::nullopt, false},
      {"1e2px", 100, false},
  };
  for (const LengthCase& c : cases) check(c);
}

// Operator precedence without unit checks: "calc(1px+2px*3px-4px/2px)" is 1 + 6 - 2 = 5.
TEST_F(LengthParserTest, CalcExpressions) {
  const LengthCase cases[] = {
      {"calc(100px - 2 * 10px)", 80, false},
      {"calc(10px + 5px / 5)", 11, false},
      {"calc(-10px)", -10, false},
      {"calc(10px * -2)", -20, false},
      {"calc(10px - -5px)", 15, false},
      {"calc(+4px)", 4, false},
      {"calc(50% - 10px)", 40, false},  // a percentage counts as its number
      {"calc(safe-top + 4px)", 24, true},
      {"calc(comfort-left - 1px)", 29, true},
      {"calc(2 * 1vw)", 6, true},
      {"calc((10px + 5px))", 0, false},  // a parenthesised group counts as 0
      {"calc(calc(2px * 3) + 1px)", 7, false},
      {"calc(min(1px, 2px) + max(3px, 4px))", 5, false},
      {"calc(10px +)", 10, false},
      {"calc(1px+2px*3px-4px/2px)", 5, false},
      {"calc(10px", 10, false},  // no closing parenthesis: the body runs to the end
      {"calc( )", std::nullopt, false},
      {"calc()", std::nullopt, false},
      {"calc(10px / 0)", std::nullopt, false},  // division by zero fails the value
      {"calc(10px / (0px))", std::nullopt, false},
  };
  for (const LengthCase& c : cases) check(c);
}

// Clamp reads its arguments as (lower, value, upper): clamp(10px, 50px, 20px) gives 20. In
// "max(1vw, 5px)", 1vw is 3, so the result is 5, yet dynamic is still true because one argument is
// dynamic.
TEST_F(LengthParserTest, MinMaxAndClamp) {
  const LengthCase cases[] = {
      {"min(10px, 20px)", 10, false},
      {"max(10px, 20px, 15px)", 20, false},
      {"max(1vw, 5px)", 5, true},
      {"min(10px, abc)", 10, false},  // stops at the first argument that fails
      {"min(abc, 10px)", std::nullopt, false},
      {"min(\t3px\t, 4px)", 3, false},
      {"max(, 5px)", std::nullopt, false},
      {"min()", std::nullopt, false},
      {"min(calc(1px + 1px), 3px)", 2, false},
      {"clamp(10px, 5px, 20px)", 10, false},
      {"clamp(10px, 50px, 20px)", 20, false},
      {"clamp(10px, 15px, 20px)", 15, false},
      {"clamp(1px, 2px)", std::nullopt, false},
      {"clamp(1px, x, 2px)", std::nullopt, false},
      {"clamp(1em, 2px, 3px)", 14, true},
  };
  for (const LengthCase& c : cases) check(c);
}

// For example, nested("min(", 2, "1px") builds "min(min(1px))".
std::string nested(const char* open, int depth, const char* inner) {
  std::string text;
  for (int i = 0; i < depth; ++i) text += open;
  text += inner;
  text.append(static_cast<size_t>(depth), ')');
  return text;
}

// Exactly kMaxLengthNesting levels parse and one more fails. In the min-around-max case the outer
// min adds the extra level.
TEST_F(LengthParserTest, NestingIsBounded) {
  const int limit = cuicore::kMaxLengthNesting;
  const std::pair<std::string, bool> cases[] = {
      {nested("calc(", limit, "1px"), true},
      {nested("calc(", limit + 1, "1px"), false},
      {nested("min(", limit, "1px"), true},
      {nested("min(", limit + 1, "1px"), false},
      {nested("calc(1px + ", limit + 1, "1px"), false},
      {"min(1px, " + nested("max(", limit, "2px") + ")", false},
      {nested("calc(", 100000, "1px"), false},  // fails without exhausting the stack
  };
  for (const auto& [text, readable] : cases) {
    float out = 0;
    bool dynamic = false;
    // Only the first 80 characters go into the message, since the deepest text runs to hundreds of
    // thousands of characters.
    EXPECT_EQ(cuicore::parse_vw(text.c_str(), text.size(), out, dynamic, 14), readable)
        << text.substr(0, 80);
    if (readable) {
      // Every readable case has 1px as its innermost value, so it must come out as 1.
      EXPECT_FLOAT_EQ(out, 1);
    }
  }
}

// Only the first length bytes are read: 4 bytes give "12px" (12), 2 bytes give "12", which has no
// unit and fails, and a null pointer with length 0 fails.
TEST_F(LengthParserTest, SlicesAreReadOnlyToTheirLength) {
  const char* text = "12px, 99px";
  float out = 0;
  bool dynamic = false;
  ASSERT_TRUE(cuicore::parse_vw(text, 4, out, dynamic, 14));
  EXPECT_FLOAT_EQ(out, 12);
  EXPECT_FALSE(cuicore::parse_vw(text, 2, out, dynamic, 14));
  EXPECT_FALSE(cuicore::parse_vw(nullptr, 0, out, dynamic, 14));
}

}  // namespace
