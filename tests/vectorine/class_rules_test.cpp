// Class rules of style elements: which declarations reach which element, and in what order.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "svg_test_support.h"

namespace vectorine {
namespace {

using testing::parseOrFail;

// A colour as three floats from 0 to 1, compared with the parsed fill.
struct Rgb {
  float r, g, b;
};

// One row of the precedence table. Its name also becomes the test's name.
struct PrecedenceCase {
  const char* name;
  const char* body;  // inside <svg>; the last shape is the one checked
  Rgb fill;
};

// kGreen uses 128/255 because the named colour green is (0, 128, 0). kBlack is the fill expected
// when no rule reaches the shape.
const Rgb kRed{1, 0, 0}, kGreen{0, 128 / 255.f, 0}, kBlue{0, 0, 1}, kBlack{0, 0, 0};

class ClassRulePrecedence : public ::testing::TestWithParam<PrecedenceCase> {};

TEST_P(ClassRulePrecedence, DecidesTheFill) {
  const auto& c = GetParam();
  // Each body is wrapped in a 10 × 10 svg, and only the last shape's fill is checked, at alpha 1.
  const ParsedSVG svg =
      parseOrFail(std::string("<svg width='10' height='10'>") + c.body + "</svg>");
  ASSERT_FALSE(svg.shapes.empty());
  testing::expectColor(svg.shapes.back().fill, c.fill.r, c.fill.g, c.fill.b, 1);
}

// The rows fix these rules. A rule reaches only elements after it. Among classes, the one listed
// later in the class attribute wins. Attributes and style declarations compete with class rules by
// their position on the element. The first rule for a class wins. CDATA text is skipped. Only
// plain .name selectors count.
INSTANTIATE_TEST_SUITE_P(
    Table, ClassRulePrecedence,
    ::testing::Values(
        PrecedenceCase{"class rule applies", "<style>.st0{fill:#ff0000}</style><path class='st0' d='M0 0H5V5Z'/>", kRed},
        PrecedenceCase{"rule after the element has no effect", "<rect class='a' width='1' height='1'/><style>.a{fill:red}</style>", kBlack},
        PrecedenceCase{"later class wins", "<style>.a{fill:red}.b{fill:green}</style><rect class='a b' width='1' height='1'/>", kGreen},
        PrecedenceCase{"class order, not rule order", "<style>.b{fill:green}.a{fill:red}</style><rect class='b a' width='1' height='1'/>", kRed},
        PrecedenceCase{"attribute after class wins", "<style>.a{fill:red}</style><rect class='a' fill='blue' width='1' height='1'/>", kBlue},
        PrecedenceCase{"attribute before class loses", "<style>.a{fill:red}</style><rect fill='blue' class='a' width='1' height='1'/>", kRed},
        PrecedenceCase{"style attribute after class wins", "<style>.a{fill:red}</style><rect class='a' style='fill:blue' width='1' height='1'/>", kBlue},
        PrecedenceCase{"first of two rules for a class wins", "<style>.a{fill:red}</style><style>.a{fill:green}</style><rect class='a' width='1' height='1'/>", kRed},
        PrecedenceCase{"first of two rules in one text wins", "<style>.a{fill:red} .a{fill:green}</style><rect class='a' width='1' height='1'/>", kRed},
        PrecedenceCase{"style inside defs counts", "<defs><style>.a{fill:blue}</style></defs><rect class='a' width='1' height='1'/>", kBlue},
        PrecedenceCase{"CDATA text is not read", "<style><![CDATA[.a{fill:red}]]></style><rect class='a' width='1' height='1'/>", kBlack},
        PrecedenceCase{"element selector ignored", "<style>rect{fill:red}</style><rect width='1' height='1'/>", kBlack},
        PrecedenceCase{"id selector ignored", "<style>#x{fill:red}</style><rect id='x' width='1' height='1'/>", kBlack},
        PrecedenceCase{"element joined to class ignored", "<style>rect.a{fill:red}</style><rect class='a' width='1' height='1'/>", kBlack},
        PrecedenceCase{"pseudo-class is part of the name", "<style>.a:hover{fill:red}</style><rect class='a' width='1' height='1'/>", kBlack},
        PrecedenceCase{"compound class is one name", "<style>.a.b{fill:red}</style><rect class='a b' width='1' height='1'/>", kBlack},
        PrecedenceCase{"selector without a block adds nothing", "<style>.b{fill:blue} .a</style><rect class='a' width='1' height='1'/>", kBlack},
        PrecedenceCase{"unknown declaration changes nothing", "<style>.a{bogus:1; fill : blue ;; }</style><rect class='a' width='1' height='1'/>", kBlue},
        PrecedenceCase{"class names are case-sensitive", "<style>.A{fill:red}</style><rect class='a' width='1' height='1'/>", kBlack},
        PrecedenceCase{"group class is inherited", "<style>.g{fill:blue}</style><g class='g'><rect width='1' height='1'/></g>", kBlue},
        PrecedenceCase{"stop colour from a class", "<style>.s{stop-color:blue}</style><linearGradient id='q'><stop class='s'/></linearGradient><rect fill='url(#q)' width='1' height='1'/>", kBlue},
        PrecedenceCase{"a class declaration inside a rule does not loop", "<style>.a{class:a; fill:blue}</style><rect class='a' width='1' height='1'/>", kBlue},
        PrecedenceCase{"at-rule block ends at its first brace", "<style>@media print{.a{fill:red}} .b{fill:blue}</style><rect class='b' width='1' height='1'/>", kBlue}),
    [](const ::testing::TestParamInfo<PrecedenceCase>& caseInfo) {
      std::string name;
      for (const char* p = caseInfo.param.name; *p; ++p)
        name += (std::isalnum(static_cast<unsigned char>(*p)) ? *p : '_');
      return name;
    });

TEST(ClassRules, SelectorGroupReachesEveryClass) {
  // The comma group sends the declarations to both .a and .b, while the line with class c keeps no
  // stroke.
  const ParsedSVG svg = parseOrFail(
      "<svg width='10' height='10'><style>.a, .b{stroke:red;stroke-width:3}</style>"
      "<line class='a' x2='5'/><line class='b' x2='5'/><line class='c' x2='5'/></svg>");
  ASSERT_EQ(svg.shapes.size(), 3u);
  for (int i = 0; i < 2; ++i) {
    testing::expectColor(svg.shapes[i].stroke, 1, 0, 0, 1);
    EXPECT_FLOAT_EQ(svg.shapes[i].strokeWidth, 3);
  }
  EXPECT_TRUE(isNone(svg.shapes[2].stroke));
}

TEST(ClassRules, OnlyThirtyTwoSelectorsOfOneRuleAreKept) {
  std::string selectors;
  // Builds ".c1,.c2,...,.c40" as one rule with forty selectors.
  for (int i = 1; i <= 40; ++i) selectors += ".c" + std::to_string(i) + (i < 40 ? "," : "");
  std::string body = "<svg width='10' height='10'><style>" + selectors + "{fill:red}</style>";
  for (int i = 1; i <= 40; ++i) body += "<rect class='c" + std::to_string(i) + "' width='1' height='1'/>";
  const ParsedSVG svg = parseOrFail(body + "</svg>");
  ASSERT_EQ(svg.shapes.size(), 40u);
  for (int i = 0; i < 40; ++i) {
    SCOPED_TRACE(i + 1);
    // Only the first 32 selectors take effect: shapes for c1 to c32 are red, and c33 to c40 keep
    // the default black.
    const float red = i < 32 ? 1.f : 0.f;
    testing::expectColor(svg.shapes[i].fill, red, 0, 0, 1);
  }
}

}  // namespace
}  // namespace vectorine
