// Font sizes given relatively (em, rem, viewport units, var(), calc()) through the events that
// apply dynamic values again: the layout pass, a viewport change, an orientation flip, a theme
// change and a new safe area. Each must keep the size it had, be applied once per event, and
// bring the node's em values along.
#include <string>
#include <vector>

#include "core_fixture.h"

namespace {

using fakehost::Kind;

class RelativeFontSizeTest : public CoreTest {
 protected:
  void SetUp() override {
    CoreTest::SetUp();
    setThemeValue("title-size", "30px");
    setThemeValue("title-em", nullptr);
  }
  void TearDown() override {
    setThemeValue("title-size", nullptr);
    setThemeValue("title-em", nullptr);
    CoreTest::TearDown();
  }

  static std::vector<float> fontSizes(CUINodeRef node) {
    std::vector<float> sizes;
    for (const auto& call : fakehost::callsFor(Kind::Float, "fontSize")) {
      if (call.node == node) sizes.push_back(call.number);
    }
    return sizes;
  }
  static float lastOf(CUINodeRef node, const std::string& prop) {
    float last = -1;
    for (const auto& call : fakehost::callsFor(Kind::Float, prop)) {
      if (call.node == node) last = call.number;
    }
    return last;
  }
};

struct Case {
  const char* fontSize;
  float at800x600;  // after the first layout pass in an 800 x 600 root
  float at1000x600;
  float atTheme40;  // after the variable title-size becomes 40px, still 1000 x 600
  float at600x1000;  // then flipped to portrait
};

TEST_F(RelativeFontSizeTest, KeepsItsSizeThroughLayoutResizeAndThemeChanges) {
  const Case cases[] = {
      {"1.5em", 21, 21, 21, 21},
      {"2rem", 28, 28, 28, 28},
      {"5vw", 40, 50, 50, 30},
      {"2vmin", 12, 12, 12, 12},
      {"var(--title-size)", 30, 30, 40, 40},
      {"calc(1em + 2vw)", 30, 34, 34, 26},
      {"calc(var(--title-size) + 1vw)", 38, 40, 50, 46},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.fontSize);
    setThemeValue("title-size", "30px");
    setConditionValue(nullptr, 0, 0);
    CUINodeRef root = makeRoot();
    CUINodeRef text = createNode(root, 0, true);
    setStringExt(256, text, "fontSize", c.fontSize);
    setStringExt(256, text, "letterSpacing", "0.5em");  // follows the font size

    // Each step: the size shown afterwards, and how often the font size was applied.
    auto step = [&](auto&& change, float expected, size_t mostApplications) {
      const size_t before = fontSizes(text).size();
      change();
      EXPECT_FLOAT_EQ(lastOf(text, "fontSize"), expected);
      EXPECT_FLOAT_EQ(lastOf(text, "letterSpacing"), expected / 2) << "em of the new size";
      EXPECT_LE(fontSizes(text).size() - before, mostApplications);
    };
    step([&] { calculate(root, 800, 600); }, c.at800x600, 1);
    step([&] { calculate(root, 800, 600); }, c.at800x600, 0);  // nothing changed
    step([&] { calculate(root, 1000, 600); }, c.at1000x600, 1);
    step([&] {
      setThemeValue("title-size", "40px");
      applyTheme();
    }, c.atTheme40, 1);
    step([&] {
      setSafePaddings(nullptr, 10, 0, 0, 0);
      setSafePaddings(nullptr, 0, 0, 0, 0);
    }, c.atTheme40, 2);
    // An orientation flip and back re-resolve everything dynamic.
    step([&] { calculate(root, 600, 1000); }, c.at600x1000, 1);
    step([&] { calculate(root, 1000, 600); }, c.atTheme40, 1);
    freeRoot(root);
  }
}

TEST_F(RelativeFontSizeTest, AVariableHoldingEmIsMeasuredFromTheSizeBeforeIt) {
  setThemeValue("title-em", "2em");
  CUINodeRef root = makeRoot();
  CUINodeRef text = createNode(root, 0, true);
  setStringExt(256, text, "fontSize", "var(--title-em)");
  EXPECT_FLOAT_EQ(lastOf(text, "fontSize"), 28);
  for (int i = 0; i < 3; ++i) {
    applyTheme();
    calculate(root, 800 + 100 * i, 600);
  }
  EXPECT_FLOAT_EQ(lastOf(text, "fontSize"), 28);
  freeRoot(root);
}

TEST_F(RelativeFontSizeTest, ANumberUnderneathIsTheEmBaseOfATextAbove) {
  CUINodeRef root = makeRoot();
  CUINodeRef text = createNode(root, 0, true);
  setFloatExt(256, text, "fontSize", 20);
  const uint16_t big = getLayer(text, "$relative-font-size-big");
  setStringExt(big, text, "fontSize", "2em");
  setNodeClass(text, "relative-font-size-big", true);
  EXPECT_FLOAT_EQ(lastOf(text, "fontSize"), 40);
  calculate(root, 800, 600);
  applyTheme();
  EXPECT_FLOAT_EQ(lastOf(text, "fontSize"), 40);
  setNodeClass(text, "relative-font-size-big", false);
  EXPECT_FLOAT_EQ(lastOf(text, "fontSize"), 20);
  freeRoot(root);
}

TEST_F(RelativeFontSizeTest, ChildrenKeepTheirOwnFontSize) {
  CUINodeRef root = makeRoot();
  setStringExt(256, root, "fontSize", "2em");
  CUINodeRef child = createNode(root, 0, true);
  setStringExt(256, child, "width", "2em");
  calculate(root, 800, 600);
  applyTheme();
  EXPECT_FLOAT_EQ(lastOf(root, "fontSize"), 28);
  EXPECT_FLOAT_EQ(getLayout(child).width, 28) << "em of the child's own 14";
  freeRoot(root);
}

}  // namespace
