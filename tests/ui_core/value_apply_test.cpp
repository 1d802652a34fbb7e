// Value texts: lengths, "auto" and percentages (a bare number is a percentage), comfort
// keywords, line heights, opacity, transforms and refused gradients.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "fnv_hash.h"
#include "node_context.h"

using cuicore::propId;
using fakehost::Kind;

namespace {

// Fixture with one fresh node under a new root.
class ValueApplyTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    node_ = createNode(makeRoot(), 0, false);
    // Clears the log after the node is created, so tests see only the calls their own steps make.
    fakehost::clear();
  }
  // Whether the node's context records the property as dynamic, meaning it depends on something
  // that can change later. The tests below use it for the font size, safe insets and theme values.
  bool isDynamic(const char* prop) {
    return cuicore::hasDynamicProp(*cuicore::contextOf(node_), propId(prop));
  }
  CUINodeRef node_ = nullptr;
};

// One table row: a property, its text, the expected Yoga value, and the getter for the Yoga field
// that property writes.
struct YogaValueCase {
  const char* prop;
  const char* text;
  YGValue expected;
  // Needed because each property is read through a different Yoga getter and edge.
  std::function<YGValue(CUINodeRef)> read;
};

TEST_F(ValueApplyTest, LayoutTexts) {
  auto width = [](CUINodeRef n) { return YGNodeStyleGetWidth(n); };
  auto minHeight = [](CUINodeRef n) { return YGNodeStyleGetMinHeight(n); };
  auto basis = [](CUINodeRef n) { return YGNodeStyleGetFlexBasis(n); };
  auto left = [](CUINodeRef n) { return YGNodeStyleGetPosition(n, YGEdgeLeft); };
  auto marginTop = [](CUINodeRef n) { return YGNodeStyleGetMargin(n, YGEdgeTop); };
  auto marginH = [](CUINodeRef n) { return YGNodeStyleGetMargin(n, YGEdgeHorizontal); };
  auto paddingTop = [](CUINodeRef n) { return YGNodeStyleGetPadding(n, YGEdgeTop); };
  auto padding = [](CUINodeRef n) { return YGNodeStyleGetPadding(n, YGEdgeAll); };
  // Here "2em" gives 28 points, so one em is 14. A bare number and "%" both give percent units.
  const YogaValueCase cases[] = {
      {"width", "10px", {10, YGUnitPoint}, width},
      {"width", "auto", {0, YGUnitAuto}, width},
      {"width", "50%", {50, YGUnitPercent}, width},
      {"width", "10", {10, YGUnitPercent}, width},  // a bare number is a percentage
      {"width", "abc", {0, YGUnitAuto}, width},    // only the first letter is looked at
      {"width", "2em", {28, YGUnitPoint}, width},
      {"width", "calc(100px - 20%)", {80, YGUnitPoint}, width},
      {"minHeight", "25%", {25, YGUnitPercent}, minHeight},
      {"flexBasis", "auto", {0, YGUnitAuto}, basis},
      {"flexBasis", "30%", {30, YGUnitPercent}, basis},
      {"left", "auto", {0, YGUnitAuto}, left},
      {"left", "5%", {5, YGUnitPercent}, left},
      {"marginTop", "auto", {0, YGUnitAuto}, marginTop},
      {"marginHorizontal", "auto", {0, YGUnitAuto}, marginH},
      {"paddingTop", "10", {10, YGUnitPercent}, paddingTop},
      {"padding", "4%", {4, YGUnitPercent}, padding},
  };
  for (const YogaValueCase& c : cases) {
    setStringExt(256, node_, c.prop, c.text);
    const YGValue got = c.read(node_);
    EXPECT_EQ(got.unit, c.expected.unit) << c.prop << ": " << c.text;
    // An auto value carries no meaningful number, so only its unit is compared.
    if (c.expected.unit != YGUnitAuto) {
      EXPECT_FLOAT_EQ(got.value, c.expected.value) << c.prop << ": " << c.text;
    }
  }
  // Only em-based text becomes dynamic; a plain percentage does not.
  EXPECT_TRUE(isDynamic("width")) << "'2em' depends on the font size";
  EXPECT_FALSE(isDynamic("minHeight"));
}

// Start and end margins skip Yoga entirely. The Yoga start margin stays undefined, and the host
// gets exactly one string call with the text unchanged.
TEST_F(ValueApplyTest, StartAndEndMarginsTakeNoLayoutTexts) {
  setStringExt(256, node_, "marginStart", "auto");
  EXPECT_EQ(YGNodeStyleGetMargin(node_, YGEdgeStart).unit, YGUnitUndefined);
  const auto texts = fakehost::callsFor(Kind::String, "marginStart");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "auto");
}

TEST_F(ValueApplyTest, ComfortAndSafeKeywords) {
  // By the checks below, the first of the four insets is the top one.
  setSafePaddings(nullptr, 20, 0, 0, 0);
  setFloatExt(256, node_, "paddingLeft", 3);  // its own value wins over the keyword
  setStringExt(256, node_, "padding", "comfort-all");
  // With a top inset of 20, the top reads 20 rather than comfort-top's 12. Right and bottom take
  // the comfort defaults of 16 and 8.
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(node_, YGEdgeTop).value, 20);
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(node_, YGEdgeLeft).value, 3);
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(node_, YGEdgeRight).value, 16);
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(node_, YGEdgeBottom).value, 8);
  EXPECT_TRUE(isDynamic("padding"));

  // The dynamic padding follows the new inset without any explicit re-apply.
  setSafePaddings(nullptr, 30, 0, 0, 0);  // re-applied with the new inset
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(node_, YGEdgeTop).value, 30);

  // "safe-all" uses the insets themselves: top 30, right 0.
  setStringExt(256, node_, "margin", "safe-all");
  EXPECT_FLOAT_EQ(YGNodeStyleGetMargin(node_, YGEdgeTop).value, 30);
  EXPECT_FLOAT_EQ(YGNodeStyleGetMargin(node_, YGEdgeRight).value, 0);

  setStringExt(256, node_, "marginHorizontal", "comfort-x");
  EXPECT_FLOAT_EQ(YGNodeStyleGetMargin(node_, YGEdgeLeft).value, 16);
  setStringExt(256, node_, "paddingVertical", "comfort-y");
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(node_, YGEdgeBottom).value, 8);
  // A comfort keyword for the other axis is not accepted, and the padding becomes 0 percent.
  setStringExt(256, node_, "paddingVertical", "comfort-x");  // wrong axis: 0 percent
  EXPECT_EQ(YGNodeStyleGetPadding(node_, YGEdgeVertical).unit, YGUnitPercent);
  // Resets the insets to zero so later tests start without them.
  setSafePaddings(nullptr, 0, 0, 0, 0);
}

TEST_F(ValueApplyTest, LineHeights) {
  // Relative texts scale the 14-point font: "normal" is 1.2 × 14 = 16.8, while "150%" and "1.5"
  // are 1.5 × 14 = 21. Text in px stays absolute.
  const std::pair<const char*, float> cases[] = {
      {"normal", 16.8f}, {"150%", 21}, {"1.5", 21}, {"20px", 20}, {"0", 0},
  };
  for (const auto& [text, points] : cases) {
    // Clears the log on each pass, so each text is checked against exactly one call.
    fakehost::clear();
    setStringExt(256, node_, "lineHeight", text);
    const auto calls = fakehost::callsFor(Kind::Float, "lineHeight");
    ASSERT_EQ(calls.size(), 1u) << text;
    EXPECT_FLOAT_EQ(calls[0].number, points) << text;
  }
  fakehost::clear();
  // Unreadable text sends nothing, but the property still counts as dynamic.
  setStringExt(256, node_, "lineHeight", "tall");
  EXPECT_TRUE(fakehost::calls().empty());
  EXPECT_TRUE(isDynamic("lineHeight"));

  // Relative line heights follow the font size.
  setStringExt(256, node_, "lineHeight", "2");
  fakehost::clear();
  // The relative height is sent again with the new font size: 2 × 10 = 20.
  setFloatExt(256, node_, "fontSize", 10);
  const auto calls = fakehost::callsFor(Kind::Float, "lineHeight");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].number, 20);
}

// Opacity text is parsed into a float call. Other host texts, such as textAlign, pass through as
// strings.
TEST_F(ValueApplyTest, OpacityAndOtherHostTexts) {
  setStringExt(256, node_, "opacity", "0.5");
  auto opacity = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(opacity.size(), 1u);
  EXPECT_FLOAT_EQ(opacity[0].number, 0.5f);
  setStringExt(256, node_, "textAlign", "center");
  const auto texts = fakehost::callsFor(Kind::String, "textAlign");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "center");
}

TEST_F(ValueApplyTest, TransformsNeedTheMatrixHandler) {
  // cos 90° = 0 and sin 90° = 1, so matrix entries 1 and 3 hold 1 and −1.
  setStringExt(256, node_, "transform", "rotate(90deg)");
  const auto matrices = fakehost::callsOf(Kind::Matrix);
  ASSERT_EQ(matrices.size(), 1u);
  EXPECT_NEAR(matrices[0].matrix[1], 1, 1e-6);
  EXPECT_NEAR(matrices[0].matrix[3], -1, 1e-6);

  fakehost::clear();
  // With no matrix handler, transform text is dropped and nothing reaches the host.
  setMatrixHandler(nullptr);
  setStringExt(256, node_, "transform", "scale(2)");
  fakehost::install();  // puts the recording transform callback back
  EXPECT_TRUE(fakehost::calls().empty());
}

// For an unreadable gradient, bgGradient is sent as a reset of backgroundGradient followed by an
// empty backgroundGradientStr, in that order.
TEST_F(ValueApplyTest, UnreadableGradientsResetAndEmptyTheMirror) {
  setStringExt(256, node_, "bgGradient", "no-gradient(red)");
  ASSERT_EQ(fakehost::calls().size(), 2u);
  EXPECT_EQ(fakehost::calls()[0].kind, Kind::Reset);
  EXPECT_EQ(fakehost::calls()[0].prop, "backgroundGradient");
  EXPECT_EQ(fakehost::calls()[1].prop, "backgroundGradientStr");
  EXPECT_EQ(fakehost::calls()[1].text, "");
}

}  // namespace
