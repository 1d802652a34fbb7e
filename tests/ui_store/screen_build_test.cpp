// Screens built from script node trees: ids, styles, classes, children, the flush cycle, frames
// and layout listeners, open and close listeners.

#include "ui_store_fixture.h"

#include "ui/nodes/node.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

using ::testing::ElementsAre;

// The 7 and null entries are skipped, so only a and b become children, making 3 nodes with the
// root. The layout stacks them: a at y 0 with height 100, b at y 100. The render finds red inside
// a at (100,50), blue inside b at (50,125) and white outside both at (400,400).
TEST_F(UIStoreTest, BuildsViewsAndLayoutFromTheNodeTree) {
  run(R"JS(
    var a = {type: "view", _style: {width: 200, height: 100, backgroundColor: "#ff0000"}};
    var b = {type: "view", _style: {width: 100, height: 50, backgroundColor: "#0000ff"}};
    var root = {type: "screen", _style: {width: "100%", height: "100%"}, children: [a, 7, null, b]};
    ui.openScreen(root);
  )JS");
  const auto& screen = store().currentScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(*screen->screenId, 0);
  EXPECT_EQ(screen->nodes.size(), 3u);
  // childrenOf returns a pointer to the children the store built for that node.
  const auto* kids = screen->childrenOf(screen->rootNodePtr);
  ASSERT_TRUE(kids);
  ASSERT_EQ(kids->size(), 2u);
  // handleValue turns a store handle into the number the script sees as _id.
  EXPECT_EQ(number("a._id"), static_cast<double>(handleValue((*kids)[0])));
  EXPECT_EQ(number("b._id"), static_cast<double>(handleValue((*kids)[1])));
  EXPECT_EQ(number("root._id"), static_cast<double>(handleValue(screen->rootNodePtr)));

  NodeProtocol* first = screen->node((*kids)[0]);
  ASSERT_TRUE(first);
  EXPECT_EQ(first->view().frame(), pv::Rect(0, 0, 200, 100));
  EXPECT_EQ(screen->node((*kids)[1])->view().frame(), pv::Rect(0, 100, 100, 50));
  EXPECT_EQ(screen->rootNode->view().subviews().size(), 2u);

  const pv::Image image = render();
  EXPECT_TRUE(pixelNear(image, 100, 50, 255, 0, 0));
  EXPECT_TRUE(pixelNear(image, 50, 125, 0, 0, 255));
  EXPECT_TRUE(pixelNear(image, 400, 400, 255, 255, 255));
}

// An array or a Set in _classes switches on the "$wide" and "$tall" entries. A string is ignored,
// so c keeps its width of 10.
TEST_F(UIStoreTest, ClassesFromArraysAndSetsAreSwitchedOn) {
  run(R"JS(
    var a = {type: "view", _style: {width: 10, height: 10, "$wide": {width: 300}}, _classes: ["wide"]};
    var b = {type: "view", _style: {width: 10, height: 10, "$tall": {height: 40}}, _classes: new Set(["tall"])};
    var c = {type: "view", _style: {width: 10, height: 10}, _classes: "not an object"};
    ui.openScreen({type: "screen", children: [a, b, c]});
  )JS");
  const auto& screen = store().currentScreen();
  ASSERT_TRUE(screen);
  EXPECT_EQ(CreatorUIStore::getNode(static_cast<std::uint64_t>(number("a._id")))->view().frame().width, 300);
  EXPECT_EQ(CreatorUIStore::getNode(static_cast<std::uint64_t>(number("b._id")))->view().frame().height, 40);
  EXPECT_EQ(CreatorUIStore::getNode(static_cast<std::uint64_t>(number("c._id")))->view().frame().width, 10);
}

// The spacer is hidden but still takes 20 points in the layout. An object without a type becomes a
// plain node whose type reads "undefined".
TEST_F(UIStoreTest, SpacerIsHiddenAndUnknownTypesArePlainNodes) {
  run(R"JS(
    var s = {type: "spacer", _style: {height: 20}};
    var u = {_style: {height: 20}};
    ui.openScreen({type: "screen", children: [s, u]});
  )JS");
  auto* spacer = dynamic_cast<Node*>(CreatorUIStore::getNode(static_cast<std::uint64_t>(number("s._id"))));
  auto* plain = dynamic_cast<Node*>(CreatorUIStore::getNode(static_cast<std::uint64_t>(number("u._id"))));
  ASSERT_TRUE(spacer && plain);
  EXPECT_TRUE(spacer->isHidden());
  EXPECT_EQ(spacer->frame().height, 20) << "in the layout all the same";
  EXPECT_EQ(plain->type(), "undefined");
  EXPECT_FALSE(plain->isHidden());
}

// eval does not pump, so the three inserts are only queued, a flush is scheduled and no view
// exists yet. pump flushes them once in index order. z sits at y 30 (10 + 20), stretches to the
// 800 width, and its layout listener fires once.
TEST_F(UIStoreTest, InsertionsOfOneTurnAreFlushedOnceAndStandInIndexOrder) {
  run(R"JS(
    var root = {type: "screen", children: []};
    ui.openScreen(root);
    var layouts = 0;
    var x = {type: "view", _style: {height: 10}}, y = {type: "view", _style: {height: 20}},
        z = {type: "view", _style: {height: 30}, ll: [function () { layouts++; }]};
  )JS");
  const auto& screen = store().currentScreen();
  ASSERT_TRUE(screen);
  eval("ui.insertNode(0, root._id, x); ui.insertNode(1, root._id, y); ui.insertNode(2, root._id, z);");
  EXPECT_TRUE(screen->flushScheduled);
  EXPECT_EQ(screen->pendingOps.size(), 3u);
  EXPECT_TRUE(screen->rootNode->view().subviews().empty()) << "nothing before the flush";
  pump();
  EXPECT_FALSE(screen->flushScheduled);
  const auto& views = screen->rootNode->view().subviews();
  ASSERT_EQ(views.size(), 3u);
  EXPECT_EQ(views[0].get(), &CreatorUIStore::getNode(static_cast<std::uint64_t>(number("x._id")))->view());
  EXPECT_EQ(views[2].get(), &CreatorUIStore::getNode(static_cast<std::uint64_t>(number("z._id")))->view());
  EXPECT_EQ(views[2]->frame(), pv::Rect(0, 30, 800, 30));
  EXPECT_EQ(number("layouts"), 1);
}

// Index 0 puts first below a. 99 is beyond the 3 children, so last is appended and its y is 30,
// under three views 10 high.
TEST_F(UIStoreTest, InsertBelowAndOnTopOfExistingSubviews) {
  run(R"JS(
    var a = {type: "view", _style: {height: 10}}, b = {type: "view", _style: {height: 10}};
    var root = {type: "screen", children: [a, b]};
    ui.openScreen(root);
    var first = {type: "view", _style: {height: 10}}, last = {type: "view", _style: {height: 10}};
    ui.insertNode(0, root._id, first);
    ui.insertNode(99, root._id, last);
  )JS");
  const auto& views = store().currentScreen()->rootNode->view().subviews();
  ASSERT_EQ(views.size(), 4u);
  EXPECT_EQ(views[0].get(), &CreatorUIStore::getNode(static_cast<std::uint64_t>(number("first._id")))->view());
  EXPECT_EQ(views[3].get(), &CreatorUIStore::getNode(static_cast<std::uint64_t>(number("last._id")))->view());
  EXPECT_EQ(views[3]->frame().y, 30) << "an index beyond the children appends";
}

// An _id of 0 names nothing and schedules no flush. Removing mid zeroes both mid's and leaf's ids,
// frees leaf's node and leaves only the root.
TEST_F(UIStoreTest, RemovalForgetsTheWholeSubtreeAndFreesItsLayout) {
  run(R"JS(
    var leaf = {type: "view"};
    var mid = {type: "view", children: [leaf]};
    var root = {type: "screen", children: [mid]};
    ui.openScreen(root);
    var zero = {type: "view", _id: 0};
    ui.removeNode(root._id, zero);
  )JS");
  const auto& screen = store().currentScreen();
  EXPECT_FALSE(screen->flushScheduled) << "an id of 0 changes nothing";
  const auto leafId = static_cast<std::uint64_t>(number("leaf._id"));
  ASSERT_NE(leafId, 0u);
  run("ui.removeNode(root._id, mid);");
  EXPECT_EQ(number("mid._id"), 0);
  EXPECT_EQ(number("leaf._id"), 0);
  EXPECT_EQ(screen->nodes.size(), 1u);
  EXPECT_EQ(CreatorUIStore::getNode(leafId), nullptr);
  EXPECT_TRUE(screen->rootNode->view().subviews().empty());
}

// setContent removes the old children, zeroing their ids, and builds the fresh ones. The screen
// ends with 2 nodes, root plus one, and one subview 40 high.
TEST_F(UIStoreTest, SetContentReplacesTheChildren) {
  run(R"JS(
    var old = [{type: "view", _style: {height: 10}}, {type: "view", _style: {height: 10}}];
    var root = {type: "screen", children: old};
    ui.openScreen(root);
    var fresh = [{type: "view", _style: {height: 40}}];
    ui.setContent(root._id, old, fresh);
  )JS");
  const auto& screen = store().currentScreen();
  EXPECT_EQ(number("old[0]._id"), 0);
  ASSERT_EQ(screen->rootNode->view().subviews().size(), 1u);
  EXPECT_EQ(screen->rootNode->view().subviews()[0]->frame().height, 40);
  EXPECT_EQ(screen->nodes.size(), 2u);
}

// A height change moves the frame and is reported. Opacity leaves the frame unchanged, so no third
// call follows.
TEST_F(UIStoreTest, LayoutListenersReportTheFirstLayoutOnceThenOnlyChanges) {
  run(R"JS(
    var seen = [];
    var n = {type: "view", ll: [function (l) { seen.push([l.left, l.top, l.width, l.height].join(",")); }]};
    var root = {type: "screen", children: [n]};
    ui.openScreen(root);
  )JS");
  EXPECT_EQ(text("seen.join(';')"), "0,0,800,0") << "reported although the frame equals the zero frame";
  run("ui.updateStyle(n._id, 'height', 25);");
  EXPECT_EQ(text("seen.join(';')"), "0,0,800,0;0,0,800,25");
  run("ui.updateStyle(n._id, 'opacity', 0.5);");
  EXPECT_EQ(text("seen.length"), "2");
}

// Open and close listeners receive no arguments. Opening second closes first (close1:0), and
// second's cl is not an array, so closing it logs nothing. Closing leaves no current screen and
// empties the window's root view.
TEST_F(UIStoreTest, OpenAndCloseListenersOfTheRootNode) {
  run(R"JS(
    var calls = [];
    var first = {type: "screen", ol: [function () { calls.push("open1:" + arguments.length); }],
                 cl: [function () { calls.push("close1:" + arguments.length); }]};
    ui.openScreen(first);
    var second = {type: "screen", ol: [function () { calls.push("open2"); }], cl: "not an array"};
    ui.openScreen(second);
  )JS");
  EXPECT_EQ(text("calls.join(' ')"), "open1:0 close1:0 open2");
  EXPECT_EQ(*store().currentScreen()->screenId, 0) << "openScreen restarts the ids";
  EXPECT_EQ(number("first._id"), 0);
  run("ui.closeScreen();");
  EXPECT_FALSE(store().currentScreen());
  EXPECT_THAT(hookCalls, ElementsAre("screenOpen", "screenOpen", "screenClose"));
  EXPECT_TRUE(root->root().subviews().empty());
}

// A zero width stops the pass, so cachedWidth stays 0 even once a height is cached, and the style
// change does not move the frame. A pass at 800 by 600 applies the new height of 50.
TEST_F(UIStoreTest, RecalcWaitsForASizeOnBothSides) {
  run("var root = {type: 'screen', children: [{type: 'view', _style: {height: 10}}]}; ui.openScreen(root);");
  const auto screen = store().currentScreen();
  screen->calculateLayout(0, 600);
  EXPECT_EQ(screen->cachedWidth, 0);
  screen->cachedHeight = 600;
  const auto before = screen->rootNode->view().subviews()[0]->frame();
  run("ui.updateStyle(root.children[0]._id, 'height', 50);");
  EXPECT_EQ(screen->rootNode->view().subviews()[0]->frame(), before) << "no pass without a width";
  screen->calculateLayout(800, 600);
  EXPECT_EQ(screen->rootNode->view().subviews()[0]->frame().height, 50);
}

// Only views that take presses are hit. Points on the plain inner node or the container's empty
// area fall through to the window root. pointerEvents 'none' on box hides its whole subtree from
// hits, and 'auto' brings the target back.
TEST_F(UIStoreTest, PlainContainersLetPressesThroughToTheViewsBelow) {
  run(R"JS(
    var inner = {type: "view", _style: {width: 50, height: 50}};
    var box = {type: "view", _style: {width: 200, height: 200}, children: [inner]};
    ui.openScreen({type: "screen", children: [box]});
  )JS");
  auto& rootView = root->root();
  // A view that takes presses, inside the plain inner node.
  auto& innerNode = CreatorUIStore::getNode(static_cast<std::uint64_t>(number("inner._id")))->view();
  auto target = pv::View::make(pv::Rect(0, 0, 50, 50));
  innerNode.addSubview(target);
  auto* innerView = target.get();
  EXPECT_EQ(rootView.hitTest({25, 25}), innerView);
  EXPECT_EQ(rootView.hitTest({75, 75}), &rootView) << "plain nodes themselves are no hit";
  EXPECT_EQ(rootView.hitTest({150, 150}), &rootView) << "the container's empty area is no hit";
  run("ui.updateStyle(box._id, 'pointerEvents', 'none');");
  EXPECT_EQ(rootView.hitTest({25, 25}), &rootView) << "nothing of the subtree is hit";
  run("ui.updateStyle(box._id, 'pointerEvents', 'auto');");
  EXPECT_EQ(rootView.hitTest({25, 25}), innerView);
}

}  // namespace
}  // namespace vantrel::testing
