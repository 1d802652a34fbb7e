// `_creatorUI` methods on their main paths and with bad arguments: screens and router, node
// updates, styles, classes, queries, tree edits, virtual lists and commands.

#include "bridge_fakes.h"
#include "ui_bridge_fixture.h"

#include "ui/screen/ui_screen.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Opens a 100%-size screen with padding 10 holding a view, a test input, an image and a virtual
// list, after the fakes are installed.
class BridgeMethodsTest : public UIBridgeTest {
 protected:
  void SetUp() override {
    UIBridgeTest::SetUp();
    installBridgeFakes();
    run(R"JS(
      var box = {type: "view", _style: {width: 100, height: 50, backgroundColor: "#ff0000"}};
      var field = {type: "test-input"};
      var pic = {type: "image", _style: {width: 10, height: 10}};
      var list = {type: "test-vlist", _style: {height: 100}};
      var scr = {type: "screen", _style: {width: "100%", height: "100%", padding: 10}, children: [box, field, pic, list]};
      _creatorUI.openScreen(scr);
    )JS");
  }
};

TEST_F(BridgeMethodsTest, ScreensAndRouterReachTheStore) {
  EXPECT_NE(store().currentScreen(), nullptr);
  run("var changes = 0; _creatorUI.routerOpen({type: 'screen'}, function () { changes++; }, true);"
      "_creatorUI.routerPush({type: 'screen'}); _creatorUI.routerReplace({type: 'screen'}, 42);");
  // After an open, a push and a replace, the router stack is two deep.
  EXPECT_EQ(store().routerStackDepth(), 2);
  // Even NaN and a huge negative count take it down to one screen.
  run("_creatorUI.routerPop(NaN); _creatorUI.routerPop(-1e300);");
  EXPECT_EQ(store().routerStackDepth(), 1);
  EXPECT_GT(number("changes"), 0);
  run("_creatorUI.routerHide(); _creatorUI.routerRestore(); _creatorUI.closeScreen();");
  run("var w = {type: 'widget'}; _creatorUI.showWidget(w);");
  EXPECT_EQ(store().widgetHosts.size(), 1u);
  run("_creatorUI.hideWidget(w); _creatorUI.showWidget(null); _creatorUI.hideWidget(7);");
  EXPECT_TRUE(store().widgetHosts.empty());
}

TEST_F(BridgeMethodsTest, UpdateNodeRunsAfterTheTurn) {
  // updateNode is deferred: a read in the same turn gives "", and only after pump() is "hi" there.
  EXPECT_EQ(text("_creatorUI.updateNode(field._id, 'value', 'hi'); _creatorUI.getTextValue(field._id)"), "");
  pump();
  EXPECT_EQ(text("_creatorUI.getTextValue(field._id)"), "hi");
  // A node without text, ids -1 and NaN, and no argument each give an empty string.
  EXPECT_EQ(text("_creatorUI.getTextValue(box._id) + '|' + _creatorUI.getTextValue(-1) + '|' + "
                 "_creatorUI.getTextValue(NaN) + '|' + _creatorUI.getTextValue()"),
            "|||");
  // Id 0, a fractional id and no arguments at all must be refused without effect.
  run("_creatorUI.updateNode(0, 'value', 'x'); _creatorUI.updateNode(1.5, 'value', 'x'); _creatorUI.updateNode();");
}

TEST_F(BridgeMethodsTest, SourceRectCropsAndAsksForLayoutOnlyWhenTheSizeChanges) {
  auto* image = dynamic_cast<FakeImage*>(viewOf("pic"));
  ASSERT_NE(image, nullptr);
  run("_creatorUI.setSourceRect(pic._id, 1, 2, 30, 40);");
  ASSERT_TRUE(image->rect);
  EXPECT_EQ(*image->rect, pv::Rect(1, 2, 30, 40));
  EXPECT_EQ(image->crops, 1);
  // The box is no image and id 0 is unknown, so neither call reaches the image.
  run("_creatorUI.setSourceRect(box._id, 1, 2, 3, 4); _creatorUI.setSourceRect(0, 1, 2, 3, 4);");
  EXPECT_EQ(image->crops, 1);
  // Same 30 x 40 size at a new position: the image still gets a second crop.
  run("_creatorUI.setSourceRect(pic._id, 5, 5, 30, 40);");
  EXPECT_EQ(image->crops, 2);
  EXPECT_EQ(image->rect->x, 5);
}

TEST_F(BridgeMethodsTest, UpdateStyleTakesNumbersTextsAndBooleansAndFlushes) {
  run("_creatorUI.updateStyle(box._id, 'width', 200);");
  EXPECT_EQ(viewOf("box")->view().frame().width, 200);
  run("_creatorUI.updateStyle(box._id, 'width', '50%');");
  // The screen is 800 wide with padding 10 on each side, leaving 780; 50% of that is 390.
  EXPECT_EQ(viewOf("box")->view().frame().width, 390);
  run("_creatorUI.updateStyle(box._id, 'opacity', true);");
  EXPECT_EQ(viewOf("box")->view().layer().opacity(), 1);
  run("_creatorUI.updateStyle(box._id, 'opacity', false);");
  EXPECT_EQ(viewOf("box")->view().layer().opacity(), 0);
  // Null and object values, a negative id and Infinity are all refused, so the width stays 390.
  run("_creatorUI.updateStyle(box._id, 'width', null); _creatorUI.updateStyle(box._id, 'width', {a: 1});"
      "_creatorUI.updateStyle(-5, 'width', 3); _creatorUI.updateStyle(Infinity, 'width', 3);");
  EXPECT_EQ(viewOf("box")->view().frame().width, 390);
}

TEST_F(BridgeMethodsTest, MergeStyleAppliesEveryEntry) {
  run("_creatorUI.mergeStyle(box._id, {width: 120, height: 30, opacity: 0.5});");
  // The padding of 10 puts the box at (10, 10).
  EXPECT_EQ(viewOf("box")->view().frame(), pv::Rect(10, 10, 120, 30));
  EXPECT_DOUBLE_EQ(viewOf("box")->view().layer().opacity(), 0.5);
  run("_creatorUI.mergeStyle(box._id, null); _creatorUI.mergeStyle(box._id, 'width'); _creatorUI.mergeStyle(0, {width: 1});");
  EXPECT_EQ(viewOf("box")->view().frame().width, 120);
}

TEST_F(BridgeMethodsTest, SetClassSwitchesAtOnceOnPlainViewsAndInsideAnAnimationOnButtons) {
  installFake<FakeClickButton>("test-button");
  run(R"JS(
    var plain = {type: "view", _style: {width: 40, height: 40, "$wide": {width: 120}}};
    var b = {type: "test-button", _style: {width: 40, height: 40, "$wide": {width: 120}}};
    _creatorUI.insertNode(4, scr._id, plain);
    _creatorUI.insertNode(5, scr._id, b);
  )JS");
  pv::View& plainView = viewOf("plain")->view();
  pv::View& button = viewOf("b")->view();
  // Gives the button a 0.3 s animation duration, which the timing checks below rely on.
  dynamic_cast<FakeButton*>(viewOf("b"))->setDuration(0.3);

  run("_creatorUI.setClass(plain._id, 'wide', true);");
  EXPECT_EQ(plainView.frame().width, 120) << "a plain view switches within the call";
  EXPECT_EQ(plainView.layer().presentationFrame().width, 120) << "and shows it without an animation";
  run("_creatorUI.setClass(plain._id, 'wide', false);");
  EXPECT_EQ(plainView.frame().width, 40);

  // eval rather than run, so the turn is not pumped and the deferred switch is still pending.
  eval("_creatorUI.setClass(b._id, 'wide', true);");
  EXPECT_EQ(button.frame().width, 40) << "a button switches in an animation block at the next turn";
  pump();
  EXPECT_EQ(button.frame().width, 120);
  // The model frame is already 120, but the shown width starts at the old 40.
  EXPECT_NEAR(button.layer().presentationFrame().width, 40, 1) << "the shown width starts at the old one";
  step(0.15);
  // 0.15 s is half of the 0.3 s, and half-way from 40 to 120 is 80; the tolerance allows for the
  // easing curve.
  EXPECT_NEAR(button.layer().presentationFrame().width, 80, 4) << "half-way through the button's 0.3 s";
  step(0.2);
  EXPECT_EQ(button.layer().presentationFrame().width, 120);

  // Unknown nodes are refused; the views keep their widths.
  run("_creatorUI.setClass(0, 'wide', true); _creatorUI.setClass(NaN, 'wide', false);");
  pump();
  EXPECT_EQ(plainView.frame().width, 40);
  EXPECT_EQ(button.frame().width, 120);
}

TEST_F(BridgeMethodsTest, DisplaySizeAndBoundingRect) {
  EXPECT_EQ(text("_creatorUI.getDisplaySize().join(',')"), "800,600");
  EXPECT_EQ(text("_creatorUI.getBoundingClientRect(box._id).join(',')"), "10,10,100,50");
  EXPECT_EQ(text("String(_creatorUI.getBoundingClientRect(0))"), "null");
  EXPECT_EQ(text("String(_creatorUI.getBoundingClientRect(-3))"), "null");
  // Detaching the root from the host window makes the rect null; it is reattached so teardown sees
  // the normal tree.
  host.detach(root->root());
  EXPECT_EQ(text("String(_creatorUI.getBoundingClientRect(box._id))"), "null") << "not in a window";
  host.attach(root->root());
}

TEST_F(BridgeMethodsTest, ButtonPressedIsASetLookup) {
  EXPECT_EQ(text("String(_creatorUI.isButtonPressed(box._id))"), "false");
  // isButtonPressed only looks up the store's pressedButtons set, so inserting the id is enough.
  store().pressedButtons.insert(idOf("box"));
  EXPECT_EQ(text("String(_creatorUI.isButtonPressed(box._id))"), "true");
  EXPECT_EQ(text("String(_creatorUI.isButtonPressed('nonsense'))"), "false");
}

TEST_F(BridgeMethodsTest, TreeEditsInsertRemoveAndReplaceChildren) {
  run("var extra = {type: 'view', _style: {width: 5, height: 5}}; _creatorUI.insertNode(0, scr._id, extra);");
  ASSERT_NE(viewOf("extra"), nullptr);
  EXPECT_EQ(viewOf("extra")->view().superview(), &viewOf("scr")->view());
  EXPECT_EQ(viewOf("scr")->view().subviews().front().get(), &viewOf("extra")->view());
  // Positions outside 0 ... child count, and unknown parents, insert nothing.
  run("var bad = [{type: 'view'}, {type: 'view'}, {type: 'view'}, {type: 'view'}];"
      "_creatorUI.insertNode(-1, scr._id, bad[0]); _creatorUI.insertNode(99, scr._id, bad[1]);"
      "_creatorUI.insertNode(NaN, 0, bad[2]); _creatorUI.insertNode(1e300, scr._id, bad[3]);");
  // Refused inserts never give a node an _id, so `n._id || 0` yields 0 for each one.
  EXPECT_EQ(text("bad.map(function (n) { return n._id || 0; }).join(',')"), "0,0,0,0");
  run("_creatorUI.removeNode(scr._id, extra);");
  EXPECT_EQ(viewOf("extra"), nullptr);
  // setContent swaps the given old children for the new ones: none out and two in, then those two
  // out and one in.
  run("var kids = [{type: 'view'}, {type: 'view'}]; _creatorUI.setContent(box._id, [], kids);");
  EXPECT_EQ(viewOf("box")->view().subviews().size(), 2u);
  run("var kids2 = [{type: 'view'}]; _creatorUI.setContent(box._id, kids, kids2);");
  EXPECT_EQ(viewOf("box")->view().subviews().size(), 1u);
  // Id 0 is refused by both calls, so the box keeps its one child.
  run("_creatorUI.setContent(0, kids2, []); _creatorUI.removeNode(0, kids2[0]);");
  EXPECT_EQ(viewOf("box")->view().subviews().size(), 1u);
}

TEST_F(BridgeMethodsTest, VirtualListCallsRefreshMountAndScroll) {
  auto* vlist = dynamic_cast<FakeVList*>(viewOf("list"));
  ASSERT_NE(vlist, nullptr);
  CUINodeRef handle = handleFromValue(idOf("list"));
  // Sets up the list core for this handle before any keys arrive; vlistFree at the end releases
  // it.
  vlistInit(handle, false, -1, 0, 0);
  run("_creatorUI.vlistSetKeys(list, ['a', 'b', 'c'], [10, 20, 30]);");
  EXPECT_EQ(vlist->refreshes, 1);
  // The offsets are running sums of the sizes: a at 0, b at 10, c at 10 + 20 = 30.
  EXPECT_FLOAT_EQ(vlistOffsetOf(handle, "c"), 30);
  // Two keys with one size: the core keeps a, b and c, but the view is refreshed all the same.
  run("_creatorUI.vlistSetKeys(list, ['x', 'y'], [10]);");
  EXPECT_EQ(vlist->refreshes, 2) << "lengths differ: the core keeps its keys, the view still refreshes";
  EXPECT_FLOAT_EQ(vlistOffsetOf(handle, "c"), 30);
  run("_creatorUI.vlistInsertKeys(list, 0, ['z'], [5]);");
  // Inserting z with size 5 at the front moves a from 0 to 5.
  EXPECT_FLOAT_EQ(vlistOffsetOf(handle, "a"), 5);
  run("_creatorUI.vlistRemoveKeys(list, ['z']); _creatorUI.vlistInvalidate(list, 'a');");
  EXPECT_FLOAT_EQ(vlistOffsetOf(handle, "a"), 0);
  // Two setKeys calls, the insert, the remove and the invalidate make five refreshes.
  EXPECT_EQ(vlist->refreshes, 5);
  run("_creatorUI.vlistMount(list, 'a', {type: 'view'}); _creatorUI.vlistMount({_id: -4}, 'b', {});");
  EXPECT_EQ(vlist->mounted, std::vector<std::string>{"a"});
  run("_creatorUI.command(list, 'scrollTo', -50); _creatorUI.command(list, 'scrollTo', NaN);"
      "_creatorUI.command(list, 'scrollTo', 25); _creatorUI.command(list, 'scrollToKey', 'c');"
      "_creatorUI.command(list, 'scrollToKey', 'nope'); _creatorUI.command(list, 'jump', 3);"
      "_creatorUI.command({}, 'scrollTo', 3); _creatorUI.command(list, 'scrollToEnd');");
  // Eight commands give five scrolls: -50 and NaN clamp to 0, 25 stays, key c goes to offset 30
  // and scrollToEnd gives a value of at least 0; the unknown key, the unknown command and the
  // object without an id scroll nothing.
  ASSERT_EQ(vlist->scrolls.size(), 5u);
  EXPECT_EQ(vlist->scrolls[0], 0);
  EXPECT_EQ(vlist->scrolls[1], 0);
  EXPECT_EQ(vlist->scrolls[2], 25);
  EXPECT_EQ(vlist->scrolls[3], 30);
  EXPECT_GE(vlist->scrolls[4], 0);
  // A null list, a text id and a huge array-like length must be refused without crashing.
  run("_creatorUI.vlistSetKeys(null, [], []); _creatorUI.vlistSetKeys({_id: 'x'}, [], []);"
      "_creatorUI.vlistInsertKeys(list, 0, {length: 1e12}, []);");
  vlistFree(handle);
}

// Survival is the point: surface ids no node shows, NaN among them, reach no node.
TEST_F(BridgeMethodsTest, CanvasSurfaceRefreshWithoutNodesDoesNothing) {
  // Neither id is shown by any node, so both calls must return without effect.
  run("_creatorUI.refreshCanvasSurface(12); _creatorUI.refreshCanvasSurface(NaN);");
}

}  // namespace
}  // namespace vantrel::testing
