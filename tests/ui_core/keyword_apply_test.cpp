// Keyword values: Yoga enumerations and the host calls that go with them.
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"

using fakehost::Kind;

namespace {

// Each test gets one child node under a fresh root, with the log cleared after creation so only
// its own calls are seen.
class KeywordApplyTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    node_ = createNode(makeRoot(), 0, false);
    fakehost::clear();
  }
  CUINodeRef node_ = nullptr;
};

// read returns the Yoga value as int, so getters of different enumeration types fit one case
// table.
struct YogaCase {
  const char* prop;
  const char* text;
  int expected;  // the Yoga enumeration after the call
  std::function<int(CUINodeRef)> read;
};

// Cases run in order on one node with no reset, so an unknown text keeps the value the case before
// left: "Row" (case matters) and "" both keep column-reverse, alignItems "auto" keeps baseline,
// and overflow "clip" reads back as hidden.
TEST_F(KeywordApplyTest, YogaKeywords) {
  auto direction = [](CUINodeRef n) { return int(YGNodeStyleGetFlexDirection(n)); };
  auto justify = [](CUINodeRef n) { return int(YGNodeStyleGetJustifyContent(n)); };
  auto items = [](CUINodeRef n) { return int(YGNodeStyleGetAlignItems(n)); };
  auto self = [](CUINodeRef n) { return int(YGNodeStyleGetAlignSelf(n)); };
  auto wrap = [](CUINodeRef n) { return int(YGNodeStyleGetFlexWrap(n)); };
  auto position = [](CUINodeRef n) { return int(YGNodeStyleGetPositionType(n)); };
  auto overflow = [](CUINodeRef n) { return int(YGNodeStyleGetOverflow(n)); };
  auto boxSizing = [](CUINodeRef n) { return int(YGNodeStyleGetBoxSizing(n)); };
  auto display = [](CUINodeRef n) { return int(YGNodeStyleGetDisplay(n)); };
  const YogaCase cases[] = {
      {"flexDirection", "row", YGFlexDirectionRow, direction},
      {"flexDirection", "row-reverse", YGFlexDirectionRowReverse, direction},
      {"flexDirection", "column-reverse", YGFlexDirectionColumnReverse, direction},
      {"flexDirection", "Row", YGFlexDirectionColumnReverse, direction},  // unknown: kept
      {"flexDirection", "", YGFlexDirectionColumnReverse, direction},
      {"flexDirection", "column", YGFlexDirectionColumn, direction},
      {"justifyContent", "space-evenly", YGJustifySpaceEvenly, justify},
      {"justifyContent", "space-between", YGJustifySpaceBetween, justify},
      {"justifyContent", "space-around", YGJustifySpaceAround, justify},
      {"justifyContent", "flex-end", YGJustifyFlexEnd, justify},
      {"justifyContent", "center", YGJustifyCenter, justify},
      {"alignItems", "baseline", YGAlignBaseline, items},
      {"alignItems", "auto", YGAlignBaseline, items},  // no auto for alignItems
      {"alignItems", "flex-end", YGAlignFlexEnd, items},
      {"alignSelf", "center", YGAlignCenter, self},
      {"alignSelf", "auto", YGAlignAuto, self},
      {"flexWrap", "wrap-reverse", YGWrapWrapReverse, wrap},
      {"flexWrap", "wrap", YGWrapWrap, wrap},
      {"position", "absolute", YGPositionTypeAbsolute, position},
      {"position", "static", YGPositionTypeStatic, position},
      {"overflow", "hidden", YGOverflowHidden, overflow},
      {"overflow", "clip", YGOverflowHidden, overflow},
      {"boxSizing", "content-box", YGBoxSizingContentBox, boxSizing},
      {"boxSizing", "border-box", YGBoxSizingBorderBox, boxSizing},
      {"display", "none", YGDisplayNone, display},
      {"display", "flex", YGDisplayFlex, display},
  };
  for (const YogaCase& c : cases) {
    setStringExt(256, node_, c.prop, c.text);
    EXPECT_EQ(c.read(node_), c.expected) << c.prop << ": '" << c.text << "'";
  }
}

// calls is the size of the whole log after the call, not only the calls that match kind and prop.
struct HostCase {
  const char* prop;
  const char* text;
  Kind kind;
  float number;
  uint32_t color;
  int calls;  // 0: no host call at all
};

// fontWeight maps bold to 700, normal to 400, digits to their value and empty to 0; fontStyle maps
// italic to 2 and default or normal to 0; scrollDirection maps vertical to 1, horizontal to 2 and
// all to 3. An unknown fontStyle or scrollDirection word makes no host call at all, while an
// unreadable rippleColor still sends colour 0, and its "default" sends 0x64FFFFFF.
TEST_F(KeywordApplyTest, HostKeywords) {
  const HostCase cases[] = {
      {"fontWeight", "bold", Kind::Float, 700, 0, 1},
      {"fontWeight", "normal", Kind::Float, 400, 0, 1},
      {"fontWeight", "600", Kind::Float, 600, 0, 1},
      {"fontWeight", "", Kind::Float, 0, 0, 1},
      {"fontStyle", "italic", Kind::Float, 2, 0, 1},
      {"fontStyle", "default", Kind::Float, 0, 0, 1},
      {"fontStyle", "normal", Kind::Float, 0, 0, 1},
      {"fontStyle", "oblique", Kind::Float, 0, 0, 0},
      {"scrollDirection", "horizontal", Kind::Float, 2, 0, 1},
      {"scrollDirection", "vertical", Kind::Float, 1, 0, 1},
      {"scrollDirection", "all", Kind::Float, 3, 0, 1},
      {"scrollDirection", "diagonal", Kind::Float, 0, 0, 0},
      {"rippleColor", "default", Kind::Color, 0, 0x64FFFFFFu, 1},
      {"rippleColor", "red", Kind::Color, 0, 0xFF0000FFu, 1},
      {"rippleColor", "nonsense", Kind::Color, 0, 0, 1},
  };
  for (const HostCase& c : cases) {
    SCOPED_TRACE(std::string(c.prop) + ": '" + c.text + "'");
    // Clearing per case keeps the earlier cases' calls out of the count below.
    fakehost::clear();
    setStringExt(256, node_, c.prop, c.text);
    const auto calls = fakehost::callsFor(c.kind, c.prop);
    // The whole log is counted, so any extra call of another kind or name also fails the case.
    ASSERT_EQ(static_cast<int>(fakehost::calls().size()), c.calls);
    if (c.calls == 0) continue;
    ASSERT_EQ(calls.size(), 1u);
    if (c.kind == Kind::Float) {
      EXPECT_FLOAT_EQ(calls[0].number, c.number);
    } else {
      EXPECT_EQ(calls[0].color, c.color);
    }
  }
}

// scrollDirection also changes layout: horizontal sets a row direction with scroll overflow, and
// vertical switches back to a column.
TEST_F(KeywordApplyTest, ScrollDirectionAlsoSetsYoga) {
  setStringExt(256, node_, "scrollDirection", "horizontal");
  EXPECT_EQ(YGNodeStyleGetFlexDirection(node_), YGFlexDirectionRow);
  EXPECT_EQ(YGNodeStyleGetOverflow(node_), YGOverflowScroll);
  setStringExt(256, node_, "scrollDirection", "vertical");
  EXPECT_EQ(YGNodeStyleGetFlexDirection(node_), YGFlexDirectionColumn);
}

TEST_F(KeywordApplyTest, OverflowAndDisplayTextsAlwaysReachTheHost) {
  const std::pair<const char*, const char*> cases[] = {
      {"overflow", "hidden"}, {"overflow", "clip"}, {"overflow", ""},
      {"display", "none"},    {"display", "grid"},
  };
  // Overflow and display texts are sent to the host as one string call each, unchanged, even when
  // empty or unknown such as "grid".
  for (const auto& [prop, text] : cases) {
    fakehost::clear();
    setStringExt(256, node_, prop, text);
    const auto texts = fakehost::callsFor(Kind::String, prop);
    ASSERT_EQ(texts.size(), 1u) << prop << ": " << text;
    EXPECT_EQ(texts[0].text, text);
  }
}

}  // namespace
