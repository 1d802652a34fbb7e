// Numbers in style texts are read, and theme values printed, in the C locale while the process
// runs in a locale whose decimal separator is a comma.
#include <cstdio>
#include <string>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "decimal_comma_locale.h"
#include "style_parser.h"
#include "ui_core.h"

using fakehost::Kind;

namespace {

// Clears the "comfort-top" theme variable this case sets, before the base teardown frees the
// roots.
class DecimalCommaLocaleTest : public CoreTest {
 protected:
  void TearDown() override {
    setThemeValue("comfort-top", nullptr);
    CoreTest::TearDown();
  }
};

TEST_F(DecimalCommaLocaleTest, ParsersAndThemeValuesKeepTheDecimalPoint) {
  vantrel::testing::DecimalCommaLocale comma;
  // Switches the whole process to a locale whose decimal separator is a comma. The snprintf check
  // proves the switch took effect, so each expectation after it would fail if a parser followed
  // the process locale.
  ASSERT_TRUE(comma.use()) << comma.error();
  char printed[8];
  std::snprintf(printed, sizeof printed, "%g", 0.5);
  ASSERT_STREQ(printed, "0,5") << "the process itself now prints a comma";

  uint32_t color = 0;
  EXPECT_TRUE(cuicore::tryParseColor("rgba(0, 0, 0, 0.5)", color));
  EXPECT_EQ(color, 0x00000080u);
  // 10.5 rounds to 11 = 0x0B, 20 is 0x14 and 30 is 0x1E.
  EXPECT_EQ(getColor("rgb(10.5, 20, 30)"), 0x0B141EFFu);

  struct Length {
    std::string text;
    float points;
  };
  // With the last argument 14, "1.5em" gives 21 points. The calc expression adds 1.25 and 2.5 to
  // get 3.75.
  for (const Length& c : {Length{"2.5px", 2.5f}, Length{"1.5em", 21}, Length{"calc(1.25px + 2.5px)", 3.75f}}) {
    float points = 0;
    bool dynamic = false;
    EXPECT_TRUE(cuicore::parse_vw(c.text.c_str(), c.text.size(), points, dynamic, 14)) << c.text;
    EXPECT_FLOAT_EQ(points, c.points) << c.text;
  }
  bool dynamic = false;
  cuicore::BorderRadiusValue radius{};
  EXPECT_TRUE(cuicore::parseBorderRadius("2.5px", 5, 14, dynamic, radius));
  EXPECT_FLOAT_EQ(radius.topLeft, 2.5f);
  EXPECT_FLOAT_EQ(cuicore::parse_transform("scale(1.5)")[0], 1.5f);

  setThemeValue("comfort-top", "12.5");
  // The theme value prints with a point, not a comma.
  EXPECT_STREQ(getThemeValue("comfort-top"), "12.5px");

  CUINodeRef node = createNode(makeRoot(), 0, false);
  // Clears the recorded host calls, so only the opacity call made below is counted.
  fakehost::clear();
  setStringExt(256, node, "width", "12.5px");
  EXPECT_FLOAT_EQ(YGNodeStyleGetWidth(node).value, 12.5f);
  setStringExt(256, node, "opacity", "0.5");
  // Exactly one float call for opacity must be recorded, with the value 0.5.
  const auto opacity = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(opacity.size(), 1u);
  EXPECT_FLOAT_EQ(opacity[0].number, 0.5f);
}

}  // namespace
