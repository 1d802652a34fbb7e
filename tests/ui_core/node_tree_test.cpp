// The node tree, layout passes, viewport units, safe paddings and the queries after a pass.
#include <cmath>

#include <gtest/gtest.h>
#include <yoga/Yoga.h>

#include "core_fixture.h"
#include "core_state.h"

using fakehost::Kind;

namespace {

using NodeTreeTest = CoreTest;

TEST_F(NodeTreeTest, ChildrenCarryTheScreenIdAndIndexesAreClamped) {
  CUINodeRef root = makeRoot(-3);
  EXPECT_EQ(getScreenId(root), -3);
  CUINodeRef a = createNode(root, 0, false);
  CUINodeRef b = createNode(root, 99, false);     // beyond the count: appended
  CUINodeRef c = createNode(root, -7, false);     // negative: first
  CUINodeRef d = createNode(root, 1, false);
  CUINodeRef e = createNode(root, INT32_MAX, false);
  EXPECT_EQ(getScreenId(d), -3);
  const CUINodeRef expected[] = {c, d, a, b, e};
  ASSERT_EQ(YGNodeGetChildCount(root), 5u);
  for (size_t i = 0; i < 5; ++i) EXPECT_EQ(YGNodeGetChild(root, i), expected[i]) << i;
  EXPECT_EQ(createNode(nullptr, 0, false), nullptr);
}

TEST_F(NodeTreeTest, MeasureCallbackSizesLeafNodes) {
  CUINodeRef root = makeRoot(5);
  YGNodeStyleSetAlignItems(root, YGAlignFlexStart);
  CUINodeRef text = createNode(root, 0, true);
  EXPECT_TRUE(nodeHasMeasure(text));
  EXPECT_FALSE(nodeHasMeasure(root));
  fakehost::setMeasuredSize(text, 50, 20);

  calculate(root, 300, 400);

  const CUILayout frame = getLayout(text);
  EXPECT_FLOAT_EQ(frame.width, 50);
  EXPECT_FLOAT_EQ(frame.height, 20);
  const auto measures = fakehost::callsOf(Kind::Measure);
  ASSERT_FALSE(measures.empty());
  EXPECT_EQ(measures[0].screenId, 5);
  EXPECT_EQ(measures[0].node, text);
  EXPECT_FLOAT_EQ(measures[0].number, 300.0f);
  EXPECT_EQ(measures[0].widthMode, 2);  // at most
}

TEST_F(NodeTreeTest, MeasuredNodesRefuseChildrenAndOthersIgnoreDirtyMarks) {
  CUINodeRef root = makeRoot();
  CUINodeRef text = createNode(root, 0, true);
  // Yoga would abort on both of these; the core refuses instead.
  EXPECT_EQ(createNode(text, 0, false), nullptr);
  EXPECT_EQ(YGNodeGetChildCount(text), 0u);
  markNodeDirty(root);

  fakehost::setMeasuredSize(text, 10, 10);
  calculate(root, 100, 100);
  fakehost::clear();
  calculate(root, 100, 100);
  EXPECT_TRUE(fakehost::callsOf(Kind::Measure).empty()) << "measured once, then cached";

  fakehost::setMeasuredSize(text, 10, 30);
  markNodeDirty(text);
  calculate(root, 100, 100);
  EXPECT_FALSE(fakehost::callsOf(Kind::Measure).empty());
  EXPECT_FLOAT_EQ(getLayout(text).height, 30.0f);
}

TEST_F(NodeTreeTest, LayoutSetsViewportUnitsAndOrientation) {
  struct Case {
    float width, height;
    float vw, vh, vmin, vmax;
    uint16_t condition;
  };
  const Case cases[] = {
      {400, 400, 4, 4, 4, 4, 258},      // a square is landscape
      {399, 400, 3.99f, 4, 3.99f, 4, 257},
      {300, 200, 3, 2, 2, 3, 258},
      {NAN, 200, NAN, 2, NAN, NAN, 258},  // comparisons with NaN leave vw
  };
  CUINodeRef root = makeRoot();
  for (const Case& c : cases) {
    calculate(root, c.width, c.height);
    SCOPED_TRACE(testing::Message() << c.width << " x " << c.height);
    EXPECT_EQ(cuicore::current_condition, c.condition);
    EXPECT_FLOAT_EQ(cuicore::vh, c.vh);
    if (std::isnan(c.vw)) {
      EXPECT_TRUE(std::isnan(cuicore::vw) && std::isnan(cuicore::vmin) &&
                  std::isnan(cuicore::vmax));
    } else {
      EXPECT_FLOAT_EQ(cuicore::vw, c.vw);
      EXPECT_FLOAT_EQ(cuicore::vmin, c.vmin);
      EXPECT_FLOAT_EQ(cuicore::vmax, c.vmax);
    }
  }
}

// A flip re-resolves the orientation layers of every live root, whichever root is laid out
// (the decided behaviour: a root left with the old orientation's values would be wrong).
TEST_F(NodeTreeTest, OrientationFlipReappliesEveryLiveRoot) {
  // SetUp leaves the condition landscape, so the landscape values apply at once.
  CUINodeRef a = makeRoot();
  CUINodeRef childA = createNode(a, 0, false);
  setFloatExt(257, childA, "width", 10);
  setFloatExt(258, childA, "width", 20);
  setFloatExt(258, childA, "opacity", 0.5f);
  CUINodeRef b = makeRoot();
  CUINodeRef childB = createNode(b, 0, false);
  setFloatExt(257, childB, "width", 30);
  setFloatExt(258, childB, "width", 40);
  auto widthOf = [](CUINodeRef node) { return YGNodeStyleGetWidth(node).value; };
  EXPECT_FLOAT_EQ(widthOf(childA), 20);
  EXPECT_FLOAT_EQ(widthOf(childB), 40);

  calculate(a, 400, 300);
  fakehost::clear();
  calculate(a, 300, 400);  // flips to portrait: both trees
  EXPECT_FLOAT_EQ(getLayout(childA).width, 10);
  EXPECT_FLOAT_EQ(widthOf(childB), 30);
  // opacity lost its landscape value: reset to its default through the host.
  EXPECT_EQ(fakehost::callsFor(Kind::Float, "opacity").size(), 1u);

  calculate(b, 400, 300);  // another root flips back: both again
  EXPECT_EQ(cuicore::current_condition, 258);
  EXPECT_FLOAT_EQ(widthOf(childA), 20);
  EXPECT_FLOAT_EQ(widthOf(childB), 40);

  // A condition update, whatever node it names, does the same.
  setConditionValue(nullptr, 300, 400);
  EXPECT_FLOAT_EQ(widthOf(childA), 10);
  EXPECT_FLOAT_EQ(widthOf(childB), 30);

  // A freed root is no longer visited.
  freeRoot(b);
  fakehost::clear();
  setConditionValue(a, 400, 300);
  EXPECT_FLOAT_EQ(widthOf(childA), 20);
  for (const fakehost::Call& call : fakehost::calls()) EXPECT_NE(call.node, childB);
}

// A new viewport size without a flip re-applies the texts in viewport units of every live
// root: screens, widgets and virtual-list items alike, laid out or not.
TEST_F(NodeTreeTest, ViewportChangeReappliesViewportUnitsOnEveryLiveRoot) {
  CUINodeRef screen = makeRoot(0);
  CUINodeRef widget = createNodeRoot(~0);  // freed with its wrapper below
  CUINodeRef item = makeRoot(1);
  CUINodeRef plain = createNode(screen, 0, false);
  calculate(screen, 400, 300);
  for (CUINodeRef node : {screen, widget, item}) {
    setStringExt(256, node, "letterSpacing", "10vw");
    setStringExt(256, node, "width", "calc(50vh - 10px)");
  }
  setStringExt(256, plain, "letterSpacing", "2em");  // dynamic, but not on the viewport
  calculateWidget(widget, 400, 300);
  fakehost::clear();

  calculate(screen, 500, 300);  // still landscape
  const auto spacing = fakehost::callsFor(Kind::Float, "letterSpacing");
  ASSERT_EQ(spacing.size(), 3u) << "one per root; the em text is left alone";
  for (const fakehost::Call& call : spacing) EXPECT_FLOAT_EQ(call.number, 50);
  for (CUINodeRef node : {screen, widget, item}) {
    EXPECT_FLOAT_EQ(YGNodeStyleGetWidth(node).value, 140);
  }

  fakehost::clear();
  calculate(screen, 500, 300);  // the same size: nothing
  setConditionValue(nullptr, 500, 300);
  EXPECT_TRUE(fakehost::calls().empty());
  setConditionValue(nullptr, 600, 300);
  EXPECT_EQ(fakehost::callsFor(Kind::Float, "letterSpacing").size(), 3u);
  freeWidget(widget);
}

TEST_F(NodeTreeTest, ViewportUnitsReapplyOnOrientationFlip) {
  CUINodeRef root = makeRoot();
  CUINodeRef child = createNode(root, 0, false);
  calculate(root, 400, 300);
  setStringExt(256, child, "width", "50vw");
  setStringExt(256, child, "letterSpacing", "10vmin");
  calculate(root, 400, 300);
  EXPECT_FLOAT_EQ(getLayout(child).width, 200);
  ASSERT_EQ(fakehost::callsFor(Kind::Float, "letterSpacing").size(), 1u);
  EXPECT_FLOAT_EQ(fakehost::callsFor(Kind::Float, "letterSpacing")[0].number, 30);

  calculate(root, 300, 400);
  EXPECT_FLOAT_EQ(getLayout(child).width, 150);
  const auto spacing = fakehost::callsFor(Kind::Float, "letterSpacing");
  ASSERT_EQ(spacing.size(), 2u);
  EXPECT_FLOAT_EQ(spacing[1].number, 30);  // vmin is the same side, re-sent all the same
}

TEST_F(NodeTreeTest, SafePaddingsReapplyDependentValues) {
  CUINodeRef root = makeRoot();
  CUINodeRef child = createNode(root, 0, false);
  setStringExt(256, child, "paddingTop", "safe-top");
  setStringExt(256, child, "letterSpacing", "comfort-left");
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(child, YGEdgeTop).value, 0);
  fakehost::clear();

  setSafePaddings(nullptr, 20, 0, 0, 30);
  EXPECT_FLOAT_EQ(YGNodeStyleGetPadding(child, YGEdgeTop).value, 20);
  auto spacing = fakehost::callsFor(Kind::Float, "letterSpacing");
  ASSERT_EQ(spacing.size(), 1u);
  EXPECT_FLOAT_EQ(spacing[0].number, 30);  // the larger of inset 30 and comfort 16

  fakehost::clear();
  setSafePaddings(nullptr, 20, 0, 0, 30);  // unchanged: nothing re-applied
  EXPECT_TRUE(fakehost::calls().empty());
  setSafePaddings(root, 20, 0, 0, 30);  // a named root is re-applied all the same
  EXPECT_EQ(fakehost::callsFor(Kind::Float, "letterSpacing").size(), 1u);

  fakehost::clear();
  setSafePaddings(nullptr, NAN, 0, 0, 30);  // NaN always counts as a change
  setSafePaddings(nullptr, NAN, 0, 0, 30);
  EXPECT_EQ(fakehost::callsFor(Kind::Float, "letterSpacing").size(), 2u);
  setSafePaddings(nullptr, 0, 0, 0, 0);

  // A freed root is no longer visited.
  freeRoot(root);
  fakehost::clear();
  setSafePaddings(nullptr, 5, 5, 5, 5);
  EXPECT_TRUE(fakehost::calls().empty());
}

TEST_F(NodeTreeTest, FramesAndNewLayoutFlagsAfterAPass) {
  CUINodeRef root = makeRoot();
  YGNodeStyleSetFlexDirection(root, YGFlexDirectionRow);
  setFloatExt(256, root, "padding", 10);
  CUINodeRef left = createNode(root, 0, false);
  CUINodeRef right = createNode(root, 1, false);
  setFloatExt(256, left, "width", 100);
  setFloatExt(256, right, "flexGrow", 1);
  setFloatExt(256, right, "marginLeft", 5);

  calculate(root, 300, 200);
  struct Expect {
    CUINodeRef node;
    CUILayout frame;
  };
  const Expect expected[] = {
      {root, {0, 0, 300, 200}},
      {left, {10, 10, 100, 180}},
      {right, {115, 10, 175, 180}},
  };
  for (const Expect& e : expected) {
    const CUILayout f = getLayout(e.node);
    EXPECT_FLOAT_EQ(f.left, e.frame.left);
    EXPECT_FLOAT_EQ(f.top, e.frame.top);
    EXPECT_FLOAT_EQ(f.width, e.frame.width);
    EXPECT_FLOAT_EQ(f.height, e.frame.height);
    EXPECT_TRUE(hasNewLayout(e.node));
    EXPECT_FALSE(hasNewLayout(e.node)) << "taken once";
  }
  calculate(root, 300, 200);
  EXPECT_FALSE(hasNewLayout(left)) << "an unchanged pass leaves the flag clear";
  setFloatExt(256, left, "width", 120);
  calculate(root, 300, 200);
  EXPECT_TRUE(hasNewLayout(left));
}

TEST_F(NodeTreeTest, ContentHeightSumsTheLowestChildAndBottomPadding) {
  CUINodeRef root = makeRoot();
  setFloatExt(256, root, "paddingBottom", 7);
  calculate(root, 100, 500);
  EXPECT_FLOAT_EQ(getContentHeight(root), 7) << "childless: its bottom padding";

  CUINodeRef a = createNode(root, 0, false);
  setFloatExt(256, a, "height", 40);
  setFloatExt(256, a, "marginBottom", 5);
  CUINodeRef b = createNode(root, 1, false);
  setFloatExt(256, b, "height", 20);
  setFloatExt(256, b, "position", 0);  // numbers for keyword rows apply nothing
  calculate(root, 100, 500);
  EXPECT_FLOAT_EQ(getContentHeight(root), 40 + 5 + 20 + 7);
}

TEST_F(NodeTreeTest, FreeingSubtreesAndRemovingChildren) {
  CUINodeRef root = makeRoot();
  CUINodeRef a = createNode(root, 0, false);
  createNode(a, 0, false);
  createNode(createNode(a, 1, false), 0, true);
  CUINodeRef b = createNode(root, 1, false);
  ASSERT_EQ(YGNodeGetChildCount(root), 2u);

  removeNode(root, a);  // detaches and frees the whole subtree
  ASSERT_EQ(YGNodeGetChildCount(root), 1u);
  EXPECT_EQ(YGNodeGetChild(root, 0), b);
  removeNode(root, nullptr);
  freeNode(nullptr);

  // A root that was laid out last is forgotten when it is freed.
  CUINodeRef other = makeRoot();
  calculate(other, 100, 200);
  freeRoot(other);
  setConditionValue(nullptr, 200, 100);  // flips; nothing is left to re-resolve
  calculate(root, 50, 50);
  EXPECT_FLOAT_EQ(getLayout(b).width, 50);
}

TEST_F(NodeTreeTest, WidgetsAreCentredInOneWrapper) {
  CUINodeRef widget = createNodeRoot(~2);
  setFloatExt(256, widget, "width", 100);
  setFloatExt(256, widget, "height", 50);
  calculateWidget(widget, 300, 200);
  YGNodeRef wrapper = YGNodeGetParent(widget);
  ASSERT_NE(wrapper, nullptr);
  calculateWidget(widget, 300, 200);
  EXPECT_EQ(YGNodeGetParent(widget), wrapper) << "one wrapper per widget";
  const CUILayout frame = getLayout(widget);
  EXPECT_FLOAT_EQ(frame.left, 100);
  EXPECT_FLOAT_EQ(frame.top, 75);
  EXPECT_EQ(YGNodeStyleGetPositionType(widget), YGPositionTypeAbsolute);
  freeWidget(widget);  // the sanitizer build reports anything left behind

  CUINodeRef never = createNodeRoot(~3);
  freeWidget(never);
}

TEST_F(NodeTreeTest, WidgetCallsOnATreeChildLeaveTheTreeAlone) {
  CUINodeRef root = makeRoot();
  CUINodeRef child = createNode(root, 0, false);
  createNode(root, 1, false);
  calculateWidget(child, 100, 100);
  EXPECT_EQ(YGNodeGetParent(child), root);
  freeWidget(child);  // frees the child only; its parent stays
  EXPECT_EQ(YGNodeGetChildCount(root), 1u);
}

}  // namespace
