// The text node through scripts: content, fonts, measurement, styling and renders.

#include "font_fixtures.h"
#include "ui_store_fixture.h"

#include "ui/fonts/font_registry.h"
#include "ui/fonts/font_registry_connection.h"
#include "ui/nodes/node_text.h"
#include "ui/theme/theme.h"

#include "ui_core.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Fixture for the text node tests. Each test builds its node through script with text() and then
// reads the native node back through node() to check its text, style and frame.
class TextNodeTest : public UIStoreTest {
 protected:
  // The text node type is registered before any script creates one. The theme's colour and font
  // family are cleared and applied, so every test starts from the node's own defaults unless it
  // sets a theme itself.
  void SetUp() override {
    UIStoreTest::SetUp();
    registerTextNodeClass();
    setThemeValue("color", nullptr);
    setThemeValue("fontFamily", nullptr);
    applyTheme();
  }
  // One text node in an absolute box at (20, 20) of the given width ('undefined' for none).
  void text(const std::string& content, const std::string& style, const std::string& width = "undefined") {
    // Content, style and width are spliced in unquoted, so callers pass script literals: "'Hello'"
    // for a string, "42" for a number, "undefined" for no text. The global t keeps the node object
    // so that later scripts and node() can reach its _id. Every call opens a new screen and
    // reassigns t.
    run("var t = {type: 'text', _text: " + content + ", _style: " + style + "};"
        "ui.openScreen({type: 'screen', _style: {backgroundColor: '#ffffff'}, children: ["
        "{type: 'view', _style: {position: 'absolute', left: 20, top: 20, width: " + width +
        ", alignItems: 'flex-start'}, children: [t]}]});");
  }
  NodeText& node() {
    // The store writes the node's id into t._id, and number() reads it back as a double, so it is
    // cast back to the 64-bit id before the lookup. EXPECT_NE records a failure but does not stop
    // the test.
    auto* view = dynamic_cast<NodeText*>(CreatorUIStore::getNode(static_cast<std::uint64_t>(number("t._id"))));
    EXPECT_NE(view, nullptr);
    return *view;
  }
  // The size of the laid-out frame. Tests compare it before and after a change to see that the
  // node was measured again.
  pv::Size size() { return node().frame().size(); }
  // The most bluish pixels (antialiased edges included) any one row of the rectangle has.
  static int fullestRow(const pv::Image& image, pv::Rect area) {
    int best = 0;
    for (int y = int(area.y); y < int(area.y + area.height); ++y) {
      int row = 0;
      for (int x = int(area.x); x < int(area.x + area.width); ++x) {
        const auto p = image.pixel(x, y);
        // A pixel counts when blue beats red by more than 60. For example, (40, 40, 255) counts,
        // while white (255, 255, 255) and black do not.
        if (p.b > p.r + 60) ++row;
      }
      best = std::max(best, row);
    }
    return best;
  }
  // Pixels in the rectangle whose colour is near (r, g, b) and clearly not the white ground.
  static int count(const pv::Image& image, pv::Rect area, int r, int g, int b) {
    int found = 0;
    for (int y = int(area.y); y < int(area.y + area.height); ++y)
      for (int x = int(area.x); x < int(area.x + area.width); ++x) {
        const auto p = image.pixel(x, y);
        // Each channel must lie within 59 of the target. With a red target (255, 0, 0), a white
        // ground pixel fails on green (255 away), so only the drawn text is counted.
        if (std::abs(p.r - r) < 60 && std::abs(p.g - g) < 60 && std::abs(p.b - b) < 60) ++found;
      }
    return found;
  }
};

TEST_F(TextNodeTest, NumbersShowTheirDecimalFormAndAbsentTextShowsNothing) {
  // The number 42 goes in as a script number and not a string, so the node must convert it to text
  // itself.
  text("42", "{}");
  EXPECT_EQ(node().textValue(), "42");
  // undefined as _text leaves the text empty, and an empty text is measured to zero width.
  text("undefined", "{}");
  EXPECT_EQ(node().textValue(), "");
  EXPECT_EQ(size().width, 0) << "nothing to show";
}

TEST_F(TextNodeTest, UpdateShowsTheNewTextOnALaterTurnAndRelayouts) {
  text("'a'", "{}");
  const double before = size().width;
  JSContextRef context = engine->currentContext();
  // updateNode stores the new value, and the text changes only after pump() runs the queued work.
  // The number 123456 is wider than "a", which shows that the node was laid out again.
  node().updateNode(context, "text", JSValueMakeNumber(context, 123456));
  EXPECT_EQ(node().textValue(), "a") << "not before a later turn";
  pump();
  EXPECT_EQ(node().textValue(), "123456");
  EXPECT_GT(size().width, before);
  // A change to an unrelated key is queued before the null text; after one pump the text must be
  // empty, so a null text clears it.
  node().updateNode(context, "other", JSValueMakeNumber(context, 1));
  node().updateNode(context, "text", JSValueMakeNull(context));
  pump();
  EXPECT_EQ(node().textValue(), "");
}

// Because SetUp cleared the theme, these are the node's own defaults: white, size 14, weight 400,
// upright.
TEST_F(TextNodeTest, DefaultsWithoutTheme) {
  text("'Hello'", "{}");
  const pv::TextStyle& style = node().appliedStyle();
  EXPECT_EQ(style.color, pv::Color::white());
  EXPECT_EQ(style.size, 14);
  EXPECT_EQ(style.weight, 400);
  EXPECT_FALSE(style.italic);
}

TEST_F(TextNodeTest, WeightsAndStyles) {
  // Numeric weights above the bold step (800, 900) are expected to fall back to 400, while the
  // word 'bold' gives 700.
  text("'Hello'", "{fontWeight: 800}");
  EXPECT_EQ(node().appliedStyle().weight, 400) << "800 is drawn regular";
  run("ui.updateStyle(t._id, 'fontWeight', 900);");
  EXPECT_EQ(node().appliedStyle().weight, 400);
  run("ui.updateStyle(t._id, 'fontWeight', 'bold');");
  EXPECT_EQ(node().appliedStyle().weight, 700);
  run("ui.updateStyle(t._id, 'fontStyle', 'italic');");
  EXPECT_TRUE(node().appliedStyle().italic);
  node().setFontStyle(1);
  EXPECT_FALSE(node().appliedStyle().italic) << "style code 1 is upright";
}

// A family registered at weight 400 is reported under the font file's own family name even when
// 700 is asked for. An unknown family falls back to "Sans" but keeps the requested weight, 300
// here.
TEST_F(TextNodeTest, RegisteredFamilyAnyWeightAndStyle) {
  auto bytes = dejaVuFile("DejaVuSerif.ttf");
  if (!bytes) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  ASSERT_TRUE(FontManager::shared().registerFont("NodeBrand", 400.0, std::nullopt, *bytes));
  text("'Hello'", "{fontFamily: 'NodeBrand', fontWeight: 700}");
  EXPECT_EQ(node().appliedStyle().family, "DejaVu Serif");
  text("'Hello'", "{fontFamily: 'Unknown Family Here', fontWeight: 300}");
  EXPECT_EQ(node().appliedStyle().family, "Sans");
  EXPECT_EQ(node().appliedStyle().weight, 300);
}

TEST_F(TextNodeTest, AFontRegisteredLaterIsTakenUpAndMeasured) {
  auto bytes = dejaVuFile("DejaVuSansMono.ttf");
  if (!bytes) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  // The node is created before its family exists, so it first resolves to the fallback, and its
  // width is kept to compare later.
  text("'iiiiiiiiii'", "{fontFamily: 'LateBrand'}");
  EXPECT_EQ(node().appliedStyle().family, "Sans");
  const double narrow = size().width;
  connectFontRegistry(store());
  // Both optional arguments are left empty. The registry entry key that follows shows they are
  // stored as weight 400 and style 0, joined to the family name by bars.
  ASSERT_TRUE(store().fontRegistrar("LateBrand", std::nullopt, std::nullopt, *bytes));
  EXPECT_TRUE(FontManager::shared().entry("LateBrand|400|0")) << "the store's registrar is the registry";
  // onFontRegistered only schedules the refresh; pump() runs it, and the node must resolve its
  // family again and be measured again.
  store().onFontRegistered();
  pump();
  EXPECT_EQ(node().appliedStyle().family, "DejaVu Sans Mono");
  EXPECT_GT(size().width, narrow) << "monospaced i are wider, and the node was measured again";
}

TEST_F(TextNodeTest, MeasureUnboundedWrappedClampedAndRounded) {
  const std::string longText = "'The quick brown fox jumps over the lazy dog again and again and again'";
  text(longText, "{}");
  const pv::Size oneLine = size();
  EXPECT_GT(oneLine.width, 300);
  EXPECT_LT(oneLine.height, 30) << "one line when unbounded";
  // Width and height equal their own ceiling, so measured sizes are rounded up to whole points.
  EXPECT_EQ(oneLine.width, std::ceil(oneLine.width));
  EXPECT_EQ(oneLine.height, std::ceil(oneLine.height));

  text(longText, "{}", "100");
  const pv::Size wrapped = size();
  EXPECT_LE(wrapped.width, 100);
  // Inside a 100-point box the sentence needs more than three line heights, so it wraps onto at
  // least four lines.
  EXPECT_GT(wrapped.height, 3 * oneLine.height);

  text(longText, "{lineClamp: 2}", "100");
  // With two lines kept, the height lies between one line and two lines plus one point, which
  // allows for rounding.
  EXPECT_LE(size().height, 2 * oneLine.height + 1);
  EXPECT_GT(size().height, oneLine.height);
  // A negative clamp is stored as 0, which means no limit, so the height returns to the fully
  // wrapped height.
  run("ui.updateStyle(t._id, 'lineClamp', -3);");
  EXPECT_EQ(node().maximumNumberOfLines(), 0);
  EXPECT_EQ(size().height, wrapped.height);

  // measure() packs the size into one 64-bit value whose upper 32 bits hold the width's float
  // bits. memcpy turns those bits back into a float; the lower half is not checked here.
  const std::int64_t packed = node().measure(NAN, 0, NAN, 0);
  float width;
  const std::uint32_t bits = static_cast<std::uint32_t>(static_cast<std::uint64_t>(packed) >> 32);
  std::memcpy(&width, &bits, 4);
  EXPECT_EQ(width, oneLine.width) << "a width that is not a number measures against 100000";
}

TEST_F(TextNodeTest, LineHeightAndSpacing) {
  text("'Hello'", "{}");
  const pv::Size plain = size();
  run("ui.updateStyle(t._id, 'lineHeight', 40);");
  // With a line height of 40, one line of "Hello" measures exactly 40 high.
  EXPECT_EQ(size().height, 40);
  // A negative line height is stored as 0, which means the font's own line height, so after pump()
  // the height returns to the plain height.
  node().setLineHeight(-3);
  EXPECT_EQ(node().appliedStyle().lineHeight, 0);
  pump();
  EXPECT_EQ(size().height, plain.height);
  run("ui.updateStyle(t._id, 'letterSpacing', 10);");
  EXPECT_EQ(node().appliedStyle().letterSpacing, 10);
  // "Hello" has five letters and so at least four gaps; 4 × 10 = 40 points of extra width at
  // least.
  EXPECT_GE(size().width, plain.width + 40) << "10 points after each of the first four letters at least";
}

TEST_F(TextNodeTest, DecorationAndOverflowWords) {
  text("'Hello'", "{textDecoration: 'line-through'}");
  EXPECT_TRUE(node().appliedStyle().strikethrough);
  // Only known words change the decoration. "underline" then replaces line-through rather than
  // adding to it.
  node().setTextDecoration("wavy");
  EXPECT_TRUE(node().appliedStyle().strikethrough) << "an unknown word changes nothing";
  node().setTextDecoration("underline");
  EXPECT_TRUE(node().appliedStyle().underline);
  EXPECT_FALSE(node().appliedStyle().strikethrough);
  node().setTextOverflow("ellipsis");
  // 'ellipsis' and 'scroll' both truncate the tail, and 'clip' goes back to word wrapping.
  EXPECT_EQ(node().appliedStyle().lineBreak, pv::LineBreak::TruncateTail);
  node().setTextOverflow("scroll");
  EXPECT_EQ(node().appliedStyle().lineBreak, pv::LineBreak::TruncateTail);
  node().setTextOverflow("clip");
  EXPECT_EQ(node().appliedStyle().lineBreak, pv::LineBreak::WordWrap);
}

TEST_F(TextNodeTest, RendersColourWeightUnderlineStrikethroughAndEllipsis) {
  text("'MMMMMMMM'", "{color: '#ff0000', fontSize: 30}");
  // text() places the box at (20, 20), so the node's frame there is the area to scan.
  const pv::Rect area(20, 20, size().width, size().height);
  const int regularRed = count(render(), area, 255, 0, 0);
  EXPECT_GT(regularRed, 100) << "red text";
  run("ui.updateStyle(t._id, 'fontWeight', 700);");
  // The frame is read again after the weight change because bold glyphs are wider.
  const pv::Rect boldArea(20, 20, size().width, size().height);
  EXPECT_GT(count(render(), boldArea, 255, 0, 0), regularRed) << "bold is heavier";

  // Dots leave each row mostly empty, so a row that fills more than 80% of the width can only be a
  // decoration line. Undecorated dots must stay below 60%.
  text("'......'", "{color: '#0000ff', fontSize: 30}");
  const pv::Rect dots(20, 20, size().width, size().height);
  // Separate dots never fill a row; a line does.
  EXPECT_LT(fullestRow(render(), dots), dots.width * 0.6);
  run("ui.updateStyle(t._id, 'textDecoration', 'underline');");
  EXPECT_GT(fullestRow(render(), dots), dots.width * 0.8) << "an underline under the dots";
  run("ui.updateStyle(t._id, 'textDecoration', 'line-through');");
  // The strike runs through the middle, above the dots.
  const pv::Rect middle(dots.x, dots.y, dots.width, dots.height * 0.6);
  EXPECT_GT(fullestRow(render(), middle), dots.width * 0.8) << "a line through the text";

  text("'Ellipsis text that is far too long for the box it is put into'",
       "{color: '#000000', fontSize: 20, textOverflow: 'ellipsis', lineClamp: 1}", "200");
  EXPECT_LE(size().width, 200);
  EXPECT_LT(size().height, 40) << "one line";
  // One line no wider than 200 points, with more than 30 near-black pixels inside the box, so
  // truncated text is still drawn.
  EXPECT_GT(count(render(), pv::Rect(20, 20, 200, size().height), 0, 0, 0), 30);
}

TEST_F(TextNodeTest, ThemeDefaultsFollowUnlessExplicit) {
  // A theme colour set before the node exists becomes its colour, because its style names none.
  setThemeValue("color", "#00ff00");
  applyTheme();
  text("'Hello'", "{}");
  EXPECT_EQ(node().appliedStyle().color, pv::Color::rgba8(0, 255, 0));
  // A second text node with its own blue colour is inserted. It is not checked, but it sits in the
  // tree while the theme changes.
  run("var other = {type: 'text', _text: 'x', _style: {color: '#0000ff'}};"
      "ui.insertNode(0, t._id, other);");
  // A theme change reaches the text without its own colour only.
  JSContextRef context = engine->currentContext();
  evaluateScript(context, "var theme = {color: '#ff0000', fontFamily: 'DejaVu Serif'};");
  // Theme::setTheme takes the script object; pump() then lets the node pick up the new colour and
  // family, since it set neither itself.
  Theme::setTheme(context, evaluateScript(context, "theme"));
  pump();
  EXPECT_EQ(node().appliedStyle().color, pv::Color::rgba8(255, 0, 0));
  EXPECT_EQ(node().appliedStyle().family, "DejaVu Serif");
  // An explicit colour from the style outlasts the later theme change. resetColor() drops it and
  // takes the theme's current colour, cyan.
  run("ui.updateStyle(t._id, 'color', '#0000ff');");
  Theme::setTheme(context, evaluateScript(context, "({color: '#00ffff'})"));
  EXPECT_EQ(node().appliedStyle().color, pv::Color::rgba8(0, 0, 255)) << "explicit colour stays";
  node().resetColor();
  EXPECT_EQ(node().appliedStyle().color, pv::Color::rgba8(0, 255, 255)) << "back to the theme colour";
  // A theme colour that does not parse ends as alpha 0 once the node takes it again.
  Theme::setTheme(context, evaluateScript(context, "({color: 'nonsense'})"));
  node().resetColor();
  EXPECT_EQ(node().appliedStyle().color.alpha, 0) << "no colour parses to transparent";
  // Null theme values bring back the built-in white.
  Theme::setTheme(context, evaluateScript(context, "({color: null, fontFamily: null})"));
  EXPECT_EQ(node().appliedStyle().color, pv::Color::white());
}

TEST_F(TextNodeTest, UnmeasuredOrForgottenNodesDirtyNothing) {
  // The script only defines t and never opens a screen, so the store holds no laid-out tree.
  run("var t = {type: 'text', _text: 'x'};");
  // A node made directly, with no parents or script objects. Its setters and invalidateMeasure()
  // must run without it ever having been measured.
  auto loose = std::make_shared<NodeText>("text", nullptr, nullptr, nullptr, &store());
  loose->setFontSize(20);
  loose->setLineHeight(3);
  loose->invalidateMeasure();
  EXPECT_FALSE(loose->hasMeasure());
  // A NaN font size is expected to leave the earlier size of 20 in place.
  loose->setFontSize(NAN);
  EXPECT_EQ(loose->fontSize(), 20) << "a size that is not a number is ignored";
}

}  // namespace
}  // namespace vantrel::testing
