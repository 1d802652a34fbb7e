// Theme variables, comfort paddings, var() substitution and applyTheme.
#include <optional>
#include <string>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "fnv_hash.h"
#include "node_context.h"
#include "props_apply.h"
#include "theme_vars.h"

using cuicore::propId;
using fakehost::Kind;

namespace {

// Fixture for theme tests that hands nullptr to every variable a test here sets, so a value from
// one test is not seen by the next.
class ThemeTest : public CoreTest {
 protected:
  void TearDown() override {
    // Each name some test here writes. A test that sets a variable not on this list leaves it set
    // for later tests.
    for (const char* name : {"a", "b", "v1", "v2", "v3", "v4", "v5", "color", "accent", "big",
                             "many",
                             "comfort-top", "comfort-left"}) {
      setThemeValue(name, nullptr);
    }
    // The base teardown runs only after the theme variables are reset.
    CoreTest::TearDown();
  }
  // Turns a failed resolve into nullopt and a success into its text, so one table can hold both
  // kinds of case.
  static std::optional<std::string> resolve(const char* text) {
    std::string out;
    if (!cuicore::resolveThemeVars(text, out)) return std::nullopt;
    return out;
  }
};

// Comfort paddings start from defaults (top 12px, bottom 8px) and normalise what is written to
// them.
TEST_F(ThemeTest, ComfortPaddingsReadAsPoints) {
  EXPECT_STREQ(getThemeValue("comfort-top"), "12px");
  setThemeValue("comfort-top", "20px");
  EXPECT_STREQ(getThemeValue("comfort-top"), "20px");
  // A bare number gains a px suffix.
  setThemeValue("comfort-top", "12.5");
  EXPECT_STREQ(getThemeValue("comfort-top"), "12.5px");
  // Unreadable text reads as 0px, not as the default.
  setThemeValue("comfort-top", "wide");
  EXPECT_STREQ(getThemeValue("comfort-top"), "0px");
  // Empty text brings back the 12px default instead of leaving the value empty.
  setThemeValue("comfort-top", "");
  EXPECT_STREQ(getThemeValue("comfort-top"), "12px");
  EXPECT_STREQ(getThemeValue("comfort-bottom"), "8px");
}

// The safe insets and viewport units are reserved names: writing them is ignored and reading them
// gives "".
TEST_F(ThemeTest, ReservedNamesAreRefused) {
  for (const char* name : {"safe-top", "safe-left", "vw", "vmax"}) {
    setThemeValue(name, "99px");
    EXPECT_STREQ(getThemeValue(name), "") << name;
  }
  // A name never set reads as an empty string, not null.
  EXPECT_STREQ(getThemeValue("never-set"), "");
  setThemeValue("accent", "red");
  EXPECT_STREQ(getThemeValue("accent"), "red");
  // An ordinary variable set to "" stays empty, unlike a comfort name, which falls back to its
  // default.
  setThemeValue("accent", "");
  EXPECT_STREQ(getThemeValue("accent"), "");
}

TEST_F(ThemeTest, Substitution) {
  setThemeValue("a", "var(--b)");
  setThemeValue("b", "3px");
  setThemeValue("v1", "var(--v2)");
  setThemeValue("v2", "var(--v3)");
  setThemeValue("v3", "var(--v4)");
  setThemeValue("v4", "plain");
  // Traces: var(--v1) goes v1 → v2 → v3 → v4, reaching "plain" in four lookups. Fallbacks after
  // the comma are trimmed and may hold var() themselves. An empty fallback gives "". A reserved
  // name never resolves, so its fallback is used.
  const std::pair<const char*, std::optional<std::string>> cases[] = {
      {"var(--a)", "3px"},
      {"calc(var(--b) + var( --b))", "calc(3px + 3px)"},
      {"var(--v1)", "plain"},  // four levels
      {"var(--missing, 4px )", "4px"},
      {"var(--missing, var(--b))", "3px"},
      {"var(--missing,)", ""},
      {"var(--comfort-left)", "16px"},
      {"no variables", "no variables"},
      {"var(--missing)", std::nullopt},
      {"var(x)", std::nullopt},
      {"var(--b", std::nullopt},  // unterminated: never resolves
      {"var(--safe-top, 1px)", "1px"},
  };
  for (const auto& [text, expected] : cases) EXPECT_EQ(resolve(text), expected) << text;
  // Lengthens the chain to five lookups, one more than the depth that still resolves.
  setThemeValue("v4", "var(--v5)");
  setThemeValue("v5", "plain");
  EXPECT_EQ(resolve("var(--v1)"), std::nullopt) << "five levels";
}

// Variables that refer to others many times over grow a value geometrically; past the cap
// the value does not resolve and so applies nothing.
TEST_F(ThemeTest, SubstitutionOutputIsCapped) {
  // One hundred references, each followed by a space.
  std::string many;
  for (int i = 0; i < 100; ++i) many += "var(--big) ";
  setThemeValue("big", std::string(1000, 'x').c_str());
  setThemeValue("many", many.c_str());
  const auto fits = resolve("var(--many)");  // about 100 kB
  ASSERT_TRUE(fits.has_value());
  // 100 × (1000 x's + 1 space) = 100100 bytes.
  EXPECT_EQ(fits->size(), 100u * 1001u);
  EXPECT_LE(fits->size(), cuicore::kMaxResolvedLength);
  // Each copy fits on its own, so the cap applies to the whole output. Here it lies between 100100
  // and about 300300 bytes.
  EXPECT_EQ(resolve("var(--many) var(--many) var(--many)"), std::nullopt) << "about 300 kB";

  // Each level multiplies by 100: four levels would reach 10^9 bytes; the cap stops it.
  std::string times100[3];
  // Each level holds 100 references to the next.
  for (int i = 0; i < 100; ++i) {
    times100[0] += "var(--v2)";
    times100[1] += "var(--v3)";
    times100[2] += "var(--v4)";
  }
  setThemeValue("v1", times100[0].c_str());
  setThemeValue("v2", times100[1].c_str());
  setThemeValue("v3", times100[2].c_str());
  setThemeValue("v4", "0123456789");
  // v2 gives 100 × v3, and v3 gives 100 × "0123456789": 100000 bytes, which fit.
  EXPECT_EQ(resolve("var(--v2)")->size(), 100u * 100u * 10u);
  // v1 would be 100 × 100000 bytes, over the cap.
  EXPECT_EQ(resolve("var(--v1)"), std::nullopt);

  // A value that does not resolve applies nothing.
  CUINodeRef node = createNode(makeRoot(), 0, false);
  // A failed resolve sends nothing to the host, not even a reset.
  setStringExt(256, node, "customProp", "var(--many) var(--many) var(--many)");
  setStringExt(256, node, "elevation", "var(--v1)");
  EXPECT_TRUE(fakehost::calls().empty());
}

// applyTheme returns false when it re-applies nothing: first with no roots, then with a root whose
// nodes hold no var() values.
TEST_F(ThemeTest, ApplyThemeReappliesVarValues) {
  EXPECT_FALSE(applyTheme()) << "no live roots";
  CUINodeRef root = makeRoot();
  CUINodeRef node = createNode(root, 0, false);
  EXPECT_FALSE(applyTheme());
  // The variable is unset, so nothing is sent yet.
  setStringExt(256, node, "backgroundColor", "var(--accent)");
  EXPECT_TRUE(fakehost::calls().empty());
  setThemeValue("accent", "#0f0");
  EXPECT_TRUE(fakehost::calls().empty()) << "nothing until applyTheme";
  // Re-resolves the stored var() text on live roots and sends the colour that now resolves.
  EXPECT_TRUE(applyTheme());
  const auto colors = fakehost::callsFor(Kind::Color, "backgroundColor");
  ASSERT_EQ(colors.size(), 1u);
  // "#0f0" expands to full green with opaque alpha in RRGGBBAA order.
  EXPECT_EQ(colors[0].color, 0x00FF00FFu);
}

// Resetting an inherited property whose name is also a theme variable sends the theme's value, not
// a reset. The property is marked dynamic, so theme changes apply to it again.
TEST_F(ThemeTest, InheritedRowsTakeTheThemesValue) {
  CUINodeRef node = createNode(makeRoot(), 0, false);
  setThemeValue("color", "blue");
  bool dynamic = false;
  cuicore::resetProp_internal(node, propId("color"), dynamic);
  EXPECT_TRUE(dynamic);
  const auto colors = fakehost::callsFor(Kind::Color, "color");
  ASSERT_EQ(colors.size(), 1u);
  EXPECT_EQ(colors[0].color, 0x0000FFFFu);
  EXPECT_TRUE(fakehost::callsFor(Kind::Reset, "color").empty());
}

// "comfort-x" takes its size from comfort-left, whose default is 16.
TEST_F(ThemeTest, ComfortPaddingsFeedComfortKeywords) {
  CUINodeRef node = createNode(makeRoot(), 0, false);
  setStringExt(256, node, "paddingHorizontal", "comfort-x");
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(node, YGEdgeLeft).value, 16);
  setThemeValue("comfort-left", "24px");
  // Without this call the padding stays at 16.
  applyTheme();
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(node, YGEdgeLeft).value, 24);
}

}  // namespace
