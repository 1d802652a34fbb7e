// Style entry through setFloatExt / setStringExt, application to Yoga and host callbacks,
// resets to the registry defaults and the reset diagnostic.
#include <cmath>
#include <string>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "fnv_hash.h"
#include "node_context.h"
#include "props_apply.h"
#include "style_store.h"

using cuicore::propId;
using fakehost::Kind;

namespace {

// Fixture: a root created with screen id 4 and one child node under it. Every host call in these
// tests is expected to carry screen id 4.
class PropsApplyTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    root_ = makeRoot(4);
    node_ = createNode(root_, 0, false);
    // The log is cleared after the tree is built, so calls made while creating nodes do not count
    // towards any call-count assertion.
    fakehost::clear();
  }

  // The context pointer is dereferenced without a check. It relies on SetUp having created node_.
  cuicore::NodeContext& ctx() { return *cuicore::contextOf(node_); }

  CUINodeRef root_ = nullptr;
  CUINodeRef node_ = nullptr;
};

// This handler is registered after the recording opacity handler that is already present. The test
// fails if dispatch ever reaches it.
void otherOpacityHandler(int32_t, CUINodeRef, float) { ADD_FAILURE() << "second handler ran"; }

// The alias is turned into the canonical name before storage. Only the canonical id is ever
// present in the style store, and it is also the name the host callback receives.
TEST_F(PropsApplyTest, AliasesStoreAndApplyUnderTheCanonicalName) {
  setStringExt(256, node_, "bgColor", "#f00");
  const auto colors = fakehost::callsFor(Kind::Color, "backgroundColor");
  ASSERT_EQ(colors.size(), 1u);
  // Colours are packed with alpha in the lowest byte, so "#f00" arrives as 0xFF0000FF.
  EXPECT_EQ(colors[0].color, 0xFF0000FFu);
  EXPECT_EQ(colors[0].screenId, 4);
  EXPECT_EQ(colors[0].node, node_);
  EXPECT_TRUE(ctx().styles.contains(propId("backgroundColor")));
  EXPECT_FALSE(ctx().styles.contains(propId("bgColor")));

  setFloatExt(256, node_, "mt", 6);
  EXPECT_FLOAT_EQ(YGNodeStyleGetMargin(node_, YGEdgeTop).value, 6);
}

// A number is read as 0xRRGGBB. It is truncated and clamped to the 32-bit range, shifted left by
// 8, and given alpha 0xFF. For example 255.9 becomes 255, then 0xFF00, then 0x0000FFFF. The value
// 0x12345600 shifted by 8 keeps only 0x34560000, giving 0x345600FF.
TEST_F(PropsApplyTest, NumbersForColourRowsArriveOpaque) {
  const std::pair<float, uint32_t> cases[] = {
      {16711680.0f, 0xFF0000FFu},  // 0xFF0000
      {255.9f, 0x0000FFFFu},       // fraction dropped
      {-5.0f, 0x000000FFu},        // negative: 0
      {NAN, 0x000000FFu},
      {1e20f, 0xFFFFFFFFu},        // beyond 32 bits: saturated, then shifted
      {float(0x12345600), 0x345600FFu},  // shifted within 32 bits
  };
  for (const auto& [number, packed] : cases) {
    fakehost::clear();
    setFloatExt(256, node_, "backgroundColor", number);
    const auto colors = fakehost::callsFor(Kind::Color, "backgroundColor");
    ASSERT_EQ(colors.size(), 1u) << number;
    EXPECT_EQ(colors[0].color, packed) << number;
  }
}

// Unlike numbers, texts carry their own alpha. A text that fails to parse, or an empty one, is
// still sent once, as 0 with alpha 0 as well.
TEST_F(PropsApplyTest, ColourTextsGoThroughTheColourParser) {
  const std::pair<const char*, uint32_t> cases[] = {
      {"#ff000080", 0xFF000080u}, {"rgb(0, 0, 255)", 0x0000FFFFu},
      {"nonsense", 0u},           {"", 0u},
  };
  for (const auto& [text, packed] : cases) {
    fakehost::clear();
    setStringExt(256, node_, "tintColor", text);
    const auto colors = fakehost::callsFor(Kind::Color, "tintColor");
    ASSERT_EQ(colors.size(), 1u) << text;
    EXPECT_EQ(colors[0].color, packed) << text;
  }
}

// In Yoga's enum, 1 is not column. The direction stays at Yoga's column default, which shows that
// the number was not used as an enum value.
TEST_F(PropsApplyTest, KeywordRowsHaveNoNumericForm) {
  setFloatExt(256, node_, "flexDirection", 1);
  EXPECT_EQ(YGNodeStyleGetFlexDirection(node_), YGFlexDirectionColumn);
  // Only the generic path: a float callback under the name, where a host registered one.
  ASSERT_EQ(fakehost::calls().size(), 1u);
  EXPECT_EQ(fakehost::calls()[0].kind, Kind::Float);
  EXPECT_EQ(fakehost::calls()[0].prop, "flexDirection");
  EXPECT_TRUE(ctx().styles.contains(propId("flexDirection"))) << "stored all the same";
}

TEST_F(PropsApplyTest, TheFirstRegisteredHandlerWins) {
  addFloatHandler("opacity", &otherOpacityHandler);
  setFloatExt(256, node_, "opacity", 0.25f);
  const auto calls = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].number, 0.25f);
}

// A border width takes two paths: Yoga's border setter and the host's float callback under the
// same name.
TEST_F(PropsApplyTest, BorderWidthsGoToYogaAndTheHost) {
  setFloatExt(256, node_, "borderTopWidth", 2);
  EXPECT_FLOAT_EQ(YGNodeStyleGetBorder(node_, YGEdgeTop), 2);
  const auto calls = fakehost::callsFor(Kind::Float, "borderTopWidth");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].number, 2);
}

// Each name is set to 3 and then read back through the Yoga getter for its edge or gutter. This
// fixes the name-to-edge mapping, for example inset to YGEdgeAll and borderHorizontalWidth to
// YGEdgeHorizontal.
TEST_F(PropsApplyTest, LayoutNumbersReachTheirYogaSetters) {
  struct Case {
    const char* name;
    // This is a plain function pointer, so only captureless lambdas fit in the table.
    float (*read)(CUINodeRef);
  };
  const Case cases[] = {
      {"width", [](CUINodeRef n) { return YGNodeStyleGetWidth(n).value; }},
      {"maxHeight", [](CUINodeRef n) { return YGNodeStyleGetMaxHeight(n).value; }},
      {"aspectRatio", [](CUINodeRef n) { return YGNodeStyleGetAspectRatio(n); }},
      {"flexBasis", [](CUINodeRef n) { return YGNodeStyleGetFlexBasis(n).value; }},
      {"start", [](CUINodeRef n) { return YGNodeStyleGetPosition(n, YGEdgeStart).value; }},
      {"inset", [](CUINodeRef n) { return YGNodeStyleGetPosition(n, YGEdgeAll).value; }},
      {"marginVertical",
       [](CUINodeRef n) { return YGNodeStyleGetMargin(n, YGEdgeVertical).value; }},
      {"paddingEnd", [](CUINodeRef n) { return YGNodeStyleGetPadding(n, YGEdgeEnd).value; }},
      {"rowGap", [](CUINodeRef n) { return YGNodeStyleGetGap(n, YGGutterRow).value; }},
      {"borderHorizontalWidth",
       [](CUINodeRef n) { return YGNodeStyleGetBorder(n, YGEdgeHorizontal); }},
  };
  for (const Case& c : cases) {
    setFloatExt(256, node_, c.name, 3);
    EXPECT_FLOAT_EQ(c.read(node_), 3) << c.name;
  }
}

// At the default font size 14, "2em" letter spacing gives 28 and the "2rem" width also gives 28.
// After fontSize 20, both are re-resolved against the node's new size to 40. Each is applied once,
// alongside the single fontSize call.
TEST_F(PropsApplyTest, FontSizeChangesTheEmBaseAndReappliesEmValues) {
  setStringExt(256, node_, "letterSpacing", "2em");
  setStringExt(256, node_, "width", "2rem");  // only the last two bytes name the unit
  EXPECT_FLOAT_EQ(YGNodeStyleGetWidth(node_).value, 28);
  fakehost::clear();

  setFloatExt(256, node_, "fontSize", 20);
  EXPECT_FLOAT_EQ(ctx().fontSize, 20);
  ASSERT_EQ(fakehost::callsFor(Kind::Float, "fontSize").size(), 1u);
  const auto spacing = fakehost::callsFor(Kind::Float, "letterSpacing");
  ASSERT_EQ(spacing.size(), 1u);
  EXPECT_FLOAT_EQ(spacing[0].number, 40);
  EXPECT_FLOAT_EQ(YGNodeStyleGetWidth(node_).value, 40);
}

// Calculating at 300 × 200 makes landscape active, so the portrait layer 257 loses. Its 0.8 is
// stored but not applied, and the 0.5 on layer 256 stays the active value.
TEST_F(PropsApplyTest, AValueOnALosingLayerWaitsUntilItWins) {
  setConditionValue(nullptr, 300, 200);  // landscape
  calculate(root_, 300, 200);
  setFloatExt(256, node_, "opacity", 0.5f);
  setFloatExt(257, node_, "opacity", 0.8f);  // portrait: not active yet
  auto calls = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(calls.size(), 1u);
  EXPECT_FLOAT_EQ(calls[0].number, 0.5f);
  EXPECT_TRUE(cuicore::hasActiveStyle(ctx(), propId("opacity")));

  // Flipping to portrait makes 257 the winner, and the layout pass applies its stored 0.8. A later
  // write to the losing layer 256 is stored only.
  calculate(root_, 200, 300);  // portrait now wins
  calls = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(calls.size(), 2u);
  EXPECT_FLOAT_EQ(calls[1].number, 0.8f);
  setFloatExt(256, node_, "opacity", 0.1f);  // stored under the winner, not applied
  EXPECT_EQ(fakehost::callsFor(Kind::Float, "opacity").size(), 2u);
}

// Both values live only on layer 257. Once landscape wins, nothing holds them, so each property is
// reset once to its registry default: opacity 1.0 and display "flex".
TEST_F(PropsApplyTest, LosingTheLastValueResetsThroughTheFlip) {
  setConditionValue(nullptr, 200, 300);  // portrait
  calculate(root_, 200, 300);
  setFloatExt(257, node_, "opacity", 0.3f);
  setStringExt(257, node_, "display", "none");
  fakehost::clear();
  calculate(root_, 300, 200);
  EXPECT_FALSE(cuicore::hasActiveStyle(ctx(), propId("opacity")));
  const auto opacity = fakehost::callsFor(Kind::Float, "opacity");
  ASSERT_EQ(opacity.size(), 1u);
  EXPECT_FLOAT_EQ(opacity[0].number, 1.0f);
  const auto display = fakehost::callsFor(Kind::String, "display");
  ASSERT_EQ(display.size(), 1u);
  EXPECT_EQ(display[0].text, "flex");
}

// Each reset makes exactly one host call of the listed kind, sent to the receiver of the same
// name. Rows of kind Reset reach the host as a reset call rather than as a value.
TEST_F(PropsApplyTest, HostRowsResetToTheirRegistryDefaults) {
  struct Case {
    const char* name;
    Kind kind;
    const char* receiver;
    float number;
    uint32_t color;
    const char* text;
  };
  const Case cases[] = {
      {"display", Kind::String, "display", 0, 0, "flex"},
      {"backgroundSize", Kind::String, "backgroundSize", 0, 0, "cover"},
      {"placeholder", Kind::String, "placeholder", 0, 0, ""},
      {"opacity", Kind::Float, "opacity", 1, 0, nullptr},
      {"fontWeight", Kind::Float, "fontWeight", 400, 0, nullptr},
      {"fontSize", Kind::Float, "fontSize", 14, 0, nullptr},
      {"sheetDismissible", Kind::Float, "sheetDismissible", 1, 0, nullptr},
      {"borderRadius", Kind::Float, "borderRadius", 0, 0, nullptr},
      {"borderColor", Kind::Color, "borderColor", 0, 0, nullptr},
      {"backgroundColor", Kind::Color, "backgroundColor", 0, 0, nullptr},
      {"tintColor", Kind::Reset, "tintColor", 0, 0, nullptr},
      {"color", Kind::Reset, "color", 0, 0, nullptr},  // no theme colour
      {"fontFamily", Kind::Reset, "fontFamily", 0, 0, nullptr},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    fakehost::clear();
    bool dynamic = false;
    // The dynamic out-parameter is set only for defaults that depend on context, as lineHeight
    // does further down. None of these rows sets it.
    cuicore::resetProp_internal(node_, propId(c.name), dynamic);
    EXPECT_FALSE(dynamic);
    ASSERT_EQ(fakehost::calls().size(), 1u);
    const fakehost::Call& call = fakehost::calls()[0];
    EXPECT_EQ(call.kind, c.kind);
    EXPECT_EQ(call.prop, c.receiver);
    EXPECT_EQ(call.screenId, 4);
    // Only the field that matches the call's kind is compared. The text is checked whenever a row
    // gives one, including the empty placeholder default.
    if (c.kind == Kind::Float) {
      EXPECT_FLOAT_EQ(call.number, c.number);
    }
    if (c.kind == Kind::Color) {
      EXPECT_EQ(call.color, c.color);
    }
    if (c.text) {
      EXPECT_EQ(call.text, c.text);
    }
  }
}

// Resetting transform sends an identity 3 × 3 matrix. Resetting backgroundGradient makes two calls
// in a fixed order: a Reset, then an empty string on backgroundGradientStr.
TEST_F(PropsApplyTest, TransformAndGradientResets) {
  bool dynamic = false;
  cuicore::resetProp_internal(node_, propId("transform"), dynamic);
  const auto matrices = fakehost::callsOf(Kind::Matrix);
  ASSERT_EQ(matrices.size(), 1u);
  const std::array<float, 9> identity = {1, 0, 0, 0, 1, 0, 0, 0, 1};
  EXPECT_EQ(matrices[0].matrix, identity);

  fakehost::clear();
  cuicore::resetProp_internal(node_, propId("backgroundGradient"), dynamic);
  ASSERT_EQ(fakehost::calls().size(), 2u);
  EXPECT_EQ(fakehost::calls()[0].kind, Kind::Reset);
  EXPECT_EQ(fakehost::calls()[0].prop, "backgroundGradient");
  EXPECT_EQ(fakehost::calls()[1].kind, Kind::String);
  EXPECT_EQ(fakehost::calls()[1].prop, "backgroundGradientStr");
  EXPECT_EQ(fakehost::calls()[1].text, "");
}

// Each property is first moved off its Yoga default; boxSizing already starts at border-box.
// Resetting by name must restore the Yoga default without involving the host.
TEST_F(PropsApplyTest, LayoutRowsResetToYogaDefaults) {
  YGNodeStyleSetWidth(node_, 10);
  YGNodeStyleSetMinWidthPercent(node_, 10);
  YGNodeStyleSetFlexDirection(node_, YGFlexDirectionRow);
  YGNodeStyleSetJustifyContent(node_, YGJustifyCenter);
  YGNodeStyleSetAlignItems(node_, YGAlignCenter);
  YGNodeStyleSetAlignSelf(node_, YGAlignCenter);
  YGNodeStyleSetFlexWrap(node_, YGWrapWrap);
  YGNodeStyleSetPositionType(node_, YGPositionTypeAbsolute);
  YGNodeStyleSetFlexGrow(node_, 2);
  YGNodeStyleSetMargin(node_, YGEdgeLeft, 4);
  YGNodeStyleSetGap(node_, YGGutterAll, 4);
  EXPECT_EQ(YGNodeStyleGetBoxSizing(node_), YGBoxSizingBorderBox) << "Yoga's initial value";
  const char* names[] = {"width",    "minWidth",   "flexDirection", "justifyContent",
                         "alignItems", "alignSelf", "flexWrap",      "position",
                         "flexGrow", "marginLeft", "gap",           "boxSizing"};
  bool dynamic = false;
  for (const char* name : names) cuicore::resetProp_internal(node_, propId(name), dynamic);
  EXPECT_EQ(YGNodeStyleGetWidth(node_).unit, YGUnitAuto);
  EXPECT_EQ(YGNodeStyleGetMinWidth(node_).unit, YGUnitUndefined);
  EXPECT_EQ(YGNodeStyleGetFlexDirection(node_), YGFlexDirectionColumn);
  EXPECT_EQ(YGNodeStyleGetJustifyContent(node_), YGJustifyFlexStart);
  EXPECT_EQ(YGNodeStyleGetAlignItems(node_), YGAlignStretch);
  EXPECT_EQ(YGNodeStyleGetAlignSelf(node_), YGAlignAuto);
  EXPECT_EQ(YGNodeStyleGetFlexWrap(node_), YGWrapNoWrap);
  EXPECT_EQ(YGNodeStyleGetPositionType(node_), YGPositionTypeRelative);
  // Yoga may report an unset flexGrow as NaN or as 0, so either value is accepted.
  EXPECT_TRUE(std::isnan(YGNodeStyleGetFlexGrow(node_)) || YGNodeStyleGetFlexGrow(node_) == 0);
  EXPECT_EQ(YGNodeStyleGetMargin(node_, YGEdgeLeft).unit, YGUnitUndefined);
  EXPECT_EQ(YGNodeStyleGetGap(node_, YGGutterAll).unit, YGUnitUndefined);
  EXPECT_EQ(YGNodeStyleGetBoxSizing(node_), YGBoxSizingContentBox);
  EXPECT_TRUE(fakehost::calls().empty()) << "layout resets call no host";
}

// Resetting the shorthand re-applies its longhands from the store. The stored flexGrow 2 comes
// back, while flexBasis, which nothing holds, returns to auto.
TEST_F(PropsApplyTest, ShorthandResetReappliesItsLonghandWinners) {
  setFloatExt(256, node_, "flexGrow", 2);
  bool dynamic = false;
  cuicore::resetProp_internal(node_, propId("flex"), dynamic);
  EXPECT_FLOAT_EQ(YGNodeStyleGetFlexGrow(node_), 2);
  EXPECT_EQ(YGNodeStyleGetFlexBasis(node_).unit, YGUnitAuto);
}

// The warning prints the property's hash, never its name, and is issued once per id. The second
// customProp reset prints nothing, yet every customProp reset still produces a host Reset call.
TEST_F(PropsApplyTest, UnknownResetsWarnOncePerIdAndStillCallTheHost) {
  testing::internal::CaptureStdout();
  bool dynamic = false;
  cuicore::resetProp_internal(node_, propId("customProp"), dynamic);
  cuicore::resetProp_internal(node_, propId("customProp"), dynamic);
  // This name is built from printf-style directives. Since only its hash is printed, the expected
  // text contains no % sequences.
  cuicore::resetProp_internal(node_, propId("%s%n%s"), dynamic);
  const std::string out = testing::internal::GetCapturedStdout();
  const std::string line = "[WARN] resetProp: property hash " +
                           std::to_string(propId("customProp")) +
                           " is not in the registry (properties)\n";
  const std::string other = "[WARN] resetProp: property hash " +
                            std::to_string(propId("%s%n%s")) +
                            " is not in the registry (properties)\n";
  EXPECT_EQ(out, line + other);
  EXPECT_EQ(fakehost::callsFor(Kind::Reset, "customProp").size(), 2u);
}

// Names missing from the registry are still stored and forwarded to any handler registered under
// that exact name. With no handler, the value is stored and nothing else happens.
TEST_F(PropsApplyTest, UnknownNamesAreStoredAndReachTheirOwnHandlers) {
  setStringExt(256, node_, "customProp", "hello");
  setFloatExt(256, node_, "elevation", 3);
  const auto texts = fakehost::callsFor(Kind::String, "customProp");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "hello");
  ASSERT_EQ(fakehost::callsFor(Kind::Float, "elevation").size(), 1u);
  setStringExt(256, node_, "nobodyListens", "x");  // stored, applied to nothing
  EXPECT_TRUE(ctx().styles.contains(propId("nobodyListens")));
}

// A var() that the theme cannot resolve sends nothing to the host. It stays marked dynamic so that
// a later theme change can resolve and apply it.
TEST_F(PropsApplyTest, UnresolvedVarsApplyNothingButStayDynamic) {
  setStringExt(256, node_, "opacity", "var(--missing)");
  EXPECT_TRUE(fakehost::calls().empty());
  EXPECT_TRUE(cuicore::hasDynamicProp(ctx(), propId("opacity")));
}

// Both the string entry and the float entry split shorthands into longhands. The shorthand's own
// id never enters the store.
TEST_F(PropsApplyTest, ShorthandsAreNeverStored) {
  setStringExt(256, node_, "flex", "1");
  setFloatExt(256, node_, "border", 2);
  EXPECT_FALSE(ctx().styles.contains(propId("flex")));
  EXPECT_FALSE(ctx().styles.contains(propId("border")));
}

// A null node or a null name ends the call with no effect. A null value text is treated as the
// empty text. The two addFloatHandler calls with null arguments have no assertion; they only need
// to return.
TEST_F(PropsApplyTest, BadArgumentsAreIgnored) {
  setStringExt(256, nullptr, "width", "10px");
  setFloatExt(256, nullptr, "width", 10);
  setStringExt(256, node_, nullptr, "10px");
  setStringExt(256, node_, "customProp", nullptr);  // as the empty text
  const auto texts = fakehost::callsFor(Kind::String, "customProp");
  ASSERT_EQ(texts.size(), 1u);
  EXPECT_EQ(texts[0].text, "");
  addFloatHandler(nullptr, &otherOpacityHandler);
  addFloatHandler("x", nullptr);
}

// The matrix is laid out as {a, b, 0, c, d, 0, tx, ty, 1}. The later scale(2) also scales the
// earlier translation, so 10, 20 becomes 20, 40.
TEST_F(PropsApplyTest, TransformTextsReachTheMatrixHandler) {
  setStringExt(256, node_, "transform", "translate(10px, 20px) scale(2)");
  const auto matrices = fakehost::callsOf(Kind::Matrix);
  ASSERT_EQ(matrices.size(), 1u);
  const std::array<float, 9> expected = {2, 0, 0, 0, 2, 0, 20, 40, 1};
  EXPECT_EQ(matrices[0].matrix, expected);
  EXPECT_EQ(matrices[0].screenId, 4);
}

// One radius makes a single borderRadius call. Four values that differ make four per-corner calls,
// in the order top-left, top-right, bottom-right, bottom-left. Text that cannot be parsed is
// echoed verbatim in the warning, and no host call is made.
TEST_F(PropsApplyTest, BorderRadiusTexts) {
  setStringExt(256, node_, "borderRadius", "8px");
  auto radius = fakehost::callsFor(Kind::Float, "borderRadius");
  ASSERT_EQ(radius.size(), 1u);
  EXPECT_FLOAT_EQ(radius[0].number, 8);

  fakehost::clear();
  setStringExt(256, node_, "borderRadius", "8px 0 0 8px");
  const char* corners[] = {"borderTopLeftRadius", "borderTopRightRadius",
                           "borderBottomRightRadius", "borderBottomLeftRadius"};
  const float expected[] = {8, 0, 0, 8};
  ASSERT_EQ(fakehost::calls().size(), 4u);
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(fakehost::calls()[i].prop, corners[i]);
    EXPECT_FLOAT_EQ(fakehost::calls()[i].number, expected[i]);
  }

  fakehost::clear();
  testing::internal::CaptureStdout();
  setStringExt(256, node_, "borderRadius", "%s %n");
  EXPECT_EQ(testing::internal::GetCapturedStdout(),
            "[WARN] borderRadius: unsupported value \"%s %n\"\n");
  EXPECT_TRUE(fakehost::calls().empty());
}

}  // namespace

namespace {

// rippleColor's default is a keyword that resolves through the colour path to 0x64FFFFFF.
// lineHeight's default "normal" is 1.2 × 14 = 16.8, and that reset sets dynamic. Resetting display
// also restores Yoga's display to flex.
TEST_F(PropsApplyTest, KeywordAndRelativeDefaultsResetThroughTheirValues) {
  bool dynamic = false;
  cuicore::resetProp_internal(node_, propId("rippleColor"), dynamic);
  const auto ripple = fakehost::callsFor(Kind::Color, "rippleColor");
  ASSERT_EQ(ripple.size(), 1u);
  EXPECT_EQ(ripple[0].color, 0x64FFFFFFu) << "the keyword default";

  cuicore::resetProp_internal(node_, propId("lineHeight"), dynamic);
  const auto line = fakehost::callsFor(Kind::Float, "lineHeight");
  ASSERT_EQ(line.size(), 1u);
  EXPECT_FLOAT_EQ(line[0].number, 16.8f) << "normal: 1.2 times the font size";
  EXPECT_TRUE(dynamic);

  cuicore::resetProp_internal(node_, propId("display"), dynamic);
  EXPECT_EQ(YGNodeStyleGetDisplay(node_), YGDisplayFlex);
}

}  // namespace
