// Theme values as the texts the style core stores, and what a theme change refreshes.

#include "ui_store_fixture.h"

#include "ui/theme/theme.h"

#include "ui_core.h"

namespace vantrel::testing {
namespace {

// Fixture whose theme() wraps its text in parentheses, so an object literal is evaluated as an
// expression and not as a block, then passes the result to Theme::setTheme.
class ThemeTest : public UIStoreTest {
 protected:
  void theme(const std::string& object) {
    JSContextRef context = engine->currentContext();
    Theme::setTheme(context, evaluateScript(context, "(" + object + ")"));
  }
};

TEST_F(ThemeTest, ValuesAsTexts) {
  theme("{gap: 8, half: 1.5, huge: 1e15, red: '#f00', yes: true}");
  // Numbers are stored with "px": 8 gives "8px", 1e15 prints as "1e+15px", and true counts as 1,
  // giving "1px". Strings are kept as given.
  EXPECT_EQ(Theme::value("gap"), "8px");
  EXPECT_EQ(Theme::value("half"), "1.5px");
  EXPECT_EQ(Theme::value("huge"), "1e+15px");
  EXPECT_EQ(Theme::value("red"), "#f00");
  EXPECT_EQ(Theme::value("yes"), "1px");
  // A new theme replaces the old values. Keys set to null, objects, arrays or NaN end with no
  // value at all.
  theme("{gap: null, half: {}, huge: [], red: NaN}");
  EXPECT_EQ(Theme::value("gap"), std::nullopt);
  EXPECT_EQ(Theme::value("half"), std::nullopt);
  EXPECT_EQ(Theme::value("huge"), std::nullopt);
  EXPECT_EQ(Theme::value("red"), std::nullopt);
}

TEST_F(ThemeTest, NonObjectsAreIgnored) {
  theme("{kept: 'x'}");
  // Numbers, strings and null are not objects, so the theme set before them stays in force.
  theme("42");
  theme("'text'");
  theme("null");
  EXPECT_EQ(Theme::value("kept"), "x");
}

TEST_F(ThemeTest, StylesUsingTheThemeFollowIt) {
  theme("{accent: '#ff0000'}");
  // The background names the theme key through var(--accent), so it resolves against the theme
  // when drawn.
  run("var box = {type: 'view', _style: {position: 'absolute', left: 0, top: 0, width: 100, height: 100, "
      "backgroundColor: 'var(--accent)'}};"
      "ui.openScreen({type: 'screen', _style: {backgroundColor: '#ffffff'}, children: [box]});");
  EXPECT_TRUE(pixelNear(render(), 50, 50, 255, 0, 0));
  // A second render after the theme change shows blue at the same point without reopening the
  // screen.
  theme("{accent: '#0000ff'}");
  EXPECT_TRUE(pixelNear(render(), 50, 50, 0, 0, 255));
}

}  // namespace
}  // namespace vantrel::testing
