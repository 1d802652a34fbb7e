// Shorthands split into their longhands, stored on the shorthand's layer and applied.
#include <string>
#include <variant>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "fnv_hash.h"
#include "node_context.h"

using cuicore::propId;
using cuicore::StyleValue;
using fakehost::Kind;

namespace {

// Fixture: a single child of a fresh root, with the call log emptied after setup.
class ShorthandApplyTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    node_ = createNode(makeRoot(), 0, false);
    fakehost::clear();
  }

  // The stored value of a longhand as text: numbers as "#<n>", texts quoted.
  std::string stored(const char* prop, uint16_t layer = 256) {
    // find looks at exactly one layer. "none" marks an absent entry, which keeps it distinct from
    // a stored empty text, shown as ''. Numbers use %g, so 3 prints as "#3".
    const StyleValue* value = cuicore::contextOf(node_)->styles.find(propId(prop), layer);
    if (!value) return "none";
    if (const float* n = std::get_if<float>(value)) {
      char buffer[32];
      std::snprintf(buffer, sizeof buffer, "#%g", *n);
      return buffer;
    }
    return "'" + std::get<std::string>(*value) + "'";
  }

  CUINodeRef node_ = nullptr;
};

struct SplitCase {
  const char* text;
  const char* first;
  const char* second;
  const char* third;
};

// An empty or blank flex gives 1 1 0%. A lone number sets the grow factor, and "auto" or "content"
// give 1 1 auto. "none" gives 0 0 auto, "initial" gives 0 1 auto, and tokens after the third are
// dropped. The float entry 3 gives grow 3, shrink 1 and a numeric basis of 0.
TEST_F(ShorthandApplyTest, FlexTexts) {
  const SplitCase cases[] = {
      {"", "#1", "#1", "'0%'"},
      {"   ", "#1", "#1", "'0%'"},
      {"2", "#2", "#1", "'0%'"},
      {"auto", "#1", "#1", "'auto'"},
      {"content", "#1", "#1", "'auto'"},
      {"30%", "#1", "#1", "'30%'"},
      {"none", "#0", "#0", "'auto'"},
      {"initial", "#0", "#1", "'auto'"},
      {"1 2", "#1", "#2", "'0%'"},
      {"1 100px", "#1", "#1", "'100px'"},
      {"1 1 content", "#1", "#1", "'auto'"},
      {"2  3  4px  ignored", "#2", "#3", "'4px'"},
  };
  for (const SplitCase& c : cases) {
    SCOPED_TRACE(c.text);
    setStringExt(256, node_, "flex", c.text);
    EXPECT_EQ(stored("flexGrow"), c.first);
    EXPECT_EQ(stored("flexShrink"), c.second);
    EXPECT_EQ(stored("flexBasis"), c.third);
  }
  // The split values are applied to Yoga as well as being stored.
  setStringExt(256, node_, "flex", "1 1 100px");
  EXPECT_FLOAT_EQ(YGNodeStyleGetFlexGrow(node_), 1);
  EXPECT_FLOAT_EQ(YGNodeStyleGetFlexBasis(node_).value, 100);

  setFloatExt(256, node_, "flex", 3);
  EXPECT_EQ(stored("flexGrow"), "#3");
  EXPECT_EQ(stored("flexShrink"), "#1");
  EXPECT_EQ(stored("flexBasis"), "#0");
  EXPECT_EQ(stored("flex"), "none") << "the shorthand itself is never stored";
}

// A missing width is stored as the number 1, and a missing colour as 'transparent'. Only "solid"
// is consumed as a line style; anything after the width goes into the colour, including a var().
TEST_F(ShorthandApplyTest, BorderTexts) {
  const std::pair<const char*, std::pair<const char*, const char*>> cases[] = {
      {"2px solid red", {"'2px'", "'red'"}},
      {"2px solid", {"'2px'", "'transparent'"}},
      {"red", {"#1", "'red'"}},
      {"3px", {"'3px'", "'transparent'"}},
      {"1px dashed red", {"'1px'", "'dashed red'"}},  // only solid is a line style
      {"1px #00f", {"'1px'", "'#00f'"}},
      {"var(--edge)", {"#1", "'var(--edge)'"}},
  };
  for (const auto& [text, expected] : cases) {
    SCOPED_TRACE(text);
    setStringExt(256, node_, "borderTop", text);
    EXPECT_EQ(stored("borderTopWidth"), expected.first);
    EXPECT_EQ(stored("borderTopColor"), expected.second);
  }
  fakehost::clear();
  setStringExt(256, node_, "border", "2px solid red");
  EXPECT_FLOAT_EQ(YGNodeStyleGetBorder(node_, YGEdgeAll), 2);
  const auto colors = fakehost::callsFor(Kind::Color, "borderColor");
  ASSERT_EQ(colors.size(), 1u);
  EXPECT_EQ(colors[0].color, 0xFF0000FFu);
  // Exactly two calls are made, the width first and then the colour.
  ASSERT_EQ(fakehost::calls().size(), 2u);
  EXPECT_EQ(fakehost::calls()[0].prop, "borderWidth") << "the width goes first";

  // A null text gives the defaults, width 1 and transparent. A float entry fills only the width
  // and resets the colour.
  setStringExt(256, node_, "borderLeft", nullptr);
  EXPECT_EQ(stored("borderLeftWidth"), "#1");
  EXPECT_EQ(stored("borderLeftColor"), "'transparent'");
  setFloatExt(256, node_, "borderRight", 2);
  EXPECT_EQ(stored("borderRightWidth"), "#2");
  EXPECT_EQ(stored("borderRightColor"), "'transparent'");
}

// Every background write sets all three longhands, so a value from an earlier write cannot linger.
// The text goes to the gradient, the colour or the image, and the other two get 'transparent' or
// an empty text.
TEST_F(ShorthandApplyTest, BackgroundTexts) {
  struct Case {
    const char* text;
    const char* color;
    const char* image;
    const char* gradient;
  };
  const Case cases[] = {
      {"linear-gradient(red, blue)", "'transparent'", "''", "'linear-gradient(red, blue)'"},
      {"#333", "'#333'", "''", "''"},
      {"url.png", "'transparent'", "'url.png'", "''"},
      {"var(--surface)", "'var(--surface)'", "''", "''"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    setStringExt(256, node_, "background", c.text);
    EXPECT_EQ(stored("backgroundColor"), c.color);
    EXPECT_EQ(stored("backgroundImage"), c.image);
    EXPECT_EQ(stored("backgroundGradient"), c.gradient);
  }
  fakehost::clear();
  setStringExt(256, node_, "background", "#333");
  ASSERT_FALSE(fakehost::calls().empty());
  EXPECT_EQ(fakehost::calls()[0].prop, "backgroundColor") << "colour, image, gradient";
  EXPECT_EQ(fakehost::calls()[0].color, 0x333333FFu);

  // A number goes to backgroundColor as a numeric value, and the image is cleared to empty text.
  setFloatExt(256, node_, "background", 255);
  EXPECT_EQ(stored("backgroundColor"), "#255");
  EXPECT_EQ(stored("backgroundImage"), "''");
}

// The shorthand decides on the resolved text but stores the text with its var() references,
// so the longhands resolve again on every theme change.
TEST_F(ShorthandApplyTest, BackgroundDecidesOnTheResolvedText) {
  setThemeValue("shorthandGradient", "linear-gradient(red, blue)");
  setThemeValue("shorthandImage", "pic.png");
  setStringExt(256, node_, "background", "var(--shorthandGradient)");
  EXPECT_EQ(stored("backgroundColor"), "'transparent'");
  EXPECT_EQ(stored("backgroundGradient"), "'var(--shorthandGradient)'");
  const auto gradients = fakehost::callsOf(Kind::Gradients);
  ASSERT_EQ(gradients.size(), 1u);
  EXPECT_EQ(gradients[0].gradientCount, 1u);
  setStringExt(256, node_, "background", "var(--shorthandImage)");
  EXPECT_EQ(stored("backgroundImage"), "'var(--shorthandImage)'");
  EXPECT_EQ(stored("backgroundColor"), "'transparent'");
  setStringExt(256, node_, "border", "var(--shorthandImage)");  // no colour, no var() left
  EXPECT_EQ(stored("borderWidth"), "'var(--shorthandImage)'");
  // The theme entries are removed so later tests do not resolve them.
  setThemeValue("shorthandGradient", nullptr);
  setThemeValue("shorthandImage", nullptr);
}

// Longhands land on the shorthand's layer, here 257, and leave layer 256 empty.
TEST_F(ShorthandApplyTest, LonghandsGoOnTheShorthandsLayer) {
  setStringExt(257, node_, "flex", "2");
  EXPECT_EQ(stored("flexGrow", 257), "#2");
  EXPECT_EQ(stored("flexGrow", 256), "none");
}

}  // namespace
