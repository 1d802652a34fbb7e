// Bad input from scripts gets a clear result: stale, foreign and duplicate node objects, wrong
// parents, mutated children, cycles, deep trees, non-function callbacks, wild sizes.

#include "ui_store_fixture.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Each test starts from the same five-node screen: root holds a, b and mid, and mid holds leaf.
// The counts of 5 nodes and 3 root subviews that the tests expect come from this tree.
class FaultsTest : public UIStoreTest {
 protected:
  // The base set-up runs first, because the script below goes through the fixture's run helper and
  // the ui object it exposes.
  void SetUp() override {
    UIStoreTest::SetUp();
    run(R"JS(
      var a = {type: "view", _style: {height: 10}}, b = {type: "view", _style: {height: 10}};
      var leaf = {type: "view"};
      var mid = {type: "view", children: [leaf]};
      var root = {type: "screen", children: [a, b, mid]};
      ui.openScreen(root);
    )JS");
  }
  std::shared_ptr<UIScreen> screen() { return store().currentScreen(); }
  // Reads name._id from the script as a number. The tests treat 0 as a node the store has
  // forgotten.
  std::uint64_t idOf(const std::string& name) { return static_cast<std::uint64_t>(number(name + "._id")); }
};

// a already has an _id, so both inserts are ignored. Its id is unchanged, the screen still has 5
// nodes and root keeps its 3 subviews, so a is neither built twice nor moved under mid.
TEST_F(FaultsTest, InsertingAnObjectThatIsAlreadyANodeDoesNothing) {
  const auto before = idOf("a");
  run("ui.insertNode(0, root._id, a); ui.insertNode(0, mid._id, a);");
  EXPECT_EQ(idOf("a"), before);
  EXPECT_EQ(screen()->nodes.size(), 5u);
  EXPECT_EQ(screen()->rootNode->view().subviews().size(), 3u);
}

// Three refused inserts: a negative index, parent id 12345 that names no node, and the number 5 in
// place of an object. None of them gives n an _id or adds a node. The index 1e9 is then past
// root's 3 children, so n lands after them as the last subview.
TEST_F(FaultsTest, NegativeIndexesAndUnknownParentsInsertNothing) {
  run("var n = {type: 'view'}; ui.insertNode(-1, root._id, n); ui.insertNode(0, 12345, n); ui.insertNode(0, root._id, 5);");
  EXPECT_EQ(number("n._id === undefined ? 0 : n._id"), 0);
  EXPECT_EQ(screen()->nodes.size(), 5u);
  run("ui.insertNode(1e9, root._id, n);");
  EXPECT_EQ(screen()->rootNode->view().subviews().back(), CreatorUIStore::getNode(idOf("n"))->viewPtr())
      << "far beyond the end appends";
}

// a is a child of root, not of mid, so removing it under mid leaves it in place. leaf hangs under
// mid, so removing it under root fails as well.
TEST_F(FaultsTest, RemovingFromTheWrongParentDoesNothing) {
  run("ui.removeNode(mid._id, a);");
  EXPECT_NE(idOf("a"), 0u);
  EXPECT_TRUE(CreatorUIStore::getNode(idOf("a")));
  EXPECT_EQ(screen()->rootNode->view().subviews().size(), 3u);
  run("ui.removeNode(root._id, leaf);");
  EXPECT_NE(idOf("leaf"), 0u) << "a grandchild is no child";
}

// The forged _id 4402 and the nested _id 77 are set to 0 on the script objects, but the screen
// keeps all 5 nodes. An _id of -3 is no handle at all, so the object is left exactly as it was.
TEST_F(FaultsTest, ForgedAndStaleIdsOnlyForgetTheObject) {
  run("var forged = {type: 'view', _id: 4402, children: [{_id: 77}]}; ui.removeNode(root._id, forged);");
  EXPECT_EQ(number("forged._id"), 0);
  EXPECT_EQ(number("forged.children[0]._id"), 0);
  EXPECT_EQ(screen()->nodes.size(), 5u);
  run("var odd = {_id: -3}; ui.removeNode(root._id, odd); var frac = {_id: 1.5}; ui.removeNode(root._id, frac);");
  EXPECT_EQ(number("odd._id"), -3) << "not a handle: nothing at all";
  EXPECT_EQ(screen()->nodes.size(), 5u);
}

// Emptying mid.children in the script does not matter. Removal follows the children the store
// built, so leaf goes with mid and the count drops from 5 to 3.
TEST_F(FaultsTest, RemovalFollowsTheBuiltTreeEvenWhenTheScriptChangedItsChildren) {
  const auto leafId = idOf("leaf");
  run("mid.children = []; ui.removeNode(root._id, mid);");
  EXPECT_EQ(CreatorUIStore::getNode(leafId), nullptr) << "the leaf's layout node was freed with its parent";
  EXPECT_EQ(CreatorUIStore::getNodeScreen(leafId), nullptr);
  EXPECT_EQ(screen()->nodes.size(), 3u);
}

// pressedButtons and the overlay-colour table both hold b's handle before removal. Removing b must
// drop both entries, or a later node could find stale state under a reused handle.
TEST_F(FaultsTest, TablesKeyedByHandlesForgetRemovedNodes) {
  const auto bId = idOf("b");
  store().pressedButtons.insert(bId);
  run("ui.updateStyle(b._id, 'overlayColor', '#000000');");
  EXPECT_EQ(CreatorUIStore::widgetOverlayColors().count(bId), 1u);
  run("ui.removeNode(root._id, b);");
  EXPECT_EQ(store().pressedButtons.count(bId), 0u);
  EXPECT_EQ(CreatorUIStore::widgetOverlayColors().count(bId), 0u);
}

// c lists itself and a wrapper that lists c again. Only c and the wrapper are built, so the count
// goes from 5 to 7, then back to 5 once c is removed, and c's _id returns to 0.
TEST_F(FaultsTest, CyclicChildrenAreBuiltOnce) {
  run("var c = {type: 'view'}; c.children = [c, {type: 'view', children: [c]}]; ui.insertNode(0, root._id, c);");
  EXPECT_EQ(screen()->nodes.size(), 7u);
  run("ui.removeNode(root._id, c);");
  EXPECT_EQ(screen()->nodes.size(), 5u);
  EXPECT_EQ(number("c._id"), 0);
}

// A text node is measured, so its children array is not built and kid gets no _id. A later insert
// under t's id is refused too, leaving 6 nodes: the first 5 plus t.
TEST_F(FaultsTest, ChildrenOfMeasuredNodesAreSkipped) {
  run("var kid = {type: 'view'}; var t = {type: 'text', children: [kid]}; ui.insertNode(0, root._id, t);");
  EXPECT_NE(idOf("t"), 0u);
  EXPECT_EQ(number("kid._id === undefined ? 0 : kid._id"), 0);
  run("ui.insertNode(0, t._id, {type: 'view'});");
  EXPECT_EQ(screen()->nodes.size(), 6u);
}

// The loop nests 2001 views. The build stops at a depth limit, well under 400 nodes, instead of
// recursing through all of them, and the script goes on to report 'done'. Removing deep takes back
// every node that was built.
TEST_F(FaultsTest, VeryDeepTreesStopAtTheDepthLimit) {
  run("var deep = {type: 'view'}; for (var i = 0; i < 2000; i++) deep = {type: 'view', children: [deep]};"
      "ui.insertNode(0, root._id, deep); test.report('done');");
  EXPECT_EQ(takeReports(), std::vector<std::string>{"done"});
  EXPECT_LT(screen()->nodes.size(), 400u);
  run("ui.removeNode(root._id, deep);");
  EXPECT_EQ(screen()->nodes.size(), 5u);
}

// The array claims a length of 2147483647 but holds only two elements. The build must not step
// through every index, yet the element at index 1 is still built and gets an _id.
TEST_F(FaultsTest, SparseChildrenArraysClaimingHugeLengthsEndQuickly) {
  run("var sparse = []; sparse[2147483646] = {type: 'view'}; sparse[1] = {type: 'view'};"
      "var holder = {type: 'view', children: sparse}; ui.insertNode(0, root._id, holder); test.report('done');");
  EXPECT_EQ(takeReports(), std::vector<std::string>{"done"});
  EXPECT_NE(number("sparse[1]._id"), 0);
}

// The screen's node table iterates in the order the nodes were added, which here matches the order
// of the script tree.
TEST_F(FaultsTest, NodeTablesKeepInsertionOrder) {
  std::vector<std::uint64_t> order;
  for (const auto& entry : screen()->nodes) order.push_back(entry.first);
  EXPECT_EQ(order, (std::vector<std::uint64_t>{idOf("root"), idOf("a"), idOf("b"), idOf("mid"), idOf("leaf")}));
}

// NaN and -5 clamp to 0 points. 1e20 clamps to UINT32_MAX and 100.75 truncates to 100, while the
// callback still receives the raw numbers. Both null and 42 leave no callback, so setSize(800,
// 600) adds nothing and sizes keeps 2 entries.
TEST_F(FaultsTest, SizesAreClampedAndTheResizeCallbackMustBeAFunction) {
  run("var sizes = []; ui.onResize(function (w, h) { sizes.push(w + 'x' + h); }); ui.setSize(NaN, -5);");
  EXPECT_EQ(store().displayWidthPoints(), 0u);
  EXPECT_EQ(store().displayHeightPoints(), 0u);
  run("ui.setSize(1e20, 100.75);");
  EXPECT_EQ(store().displayWidthPoints(), UINT32_MAX);
  EXPECT_EQ(store().displayHeightPoints(), 100u);
  EXPECT_EQ(text("sizes.join(' ')"), "NaNx-5 100000002004087730000x100.75");
  run("ui.onResize(null); ui.setSize(800, 600);");
  EXPECT_FALSE(store().onResizeCallback());
  run("ui.onResize(42);");
  EXPECT_FALSE(store().onResizeCallback());
  EXPECT_EQ(text("sizes.length"), "2");
}

// eval does not pump, so one insert stays pending. Equal insets cause no flush. NaN is unequal to
// every value, itself included, so it counts as a change: the pending insert is flushed and root
// ends with 4 subviews.
TEST_F(FaultsTest, InsetsFlushAndRecalculateOnlyWhenTheyChange) {
  eval("ui.insertNode(0, root._id, {type: 'view', _style: {height: 5}});");
  ASSERT_EQ(screen()->pendingOps.size(), 1u);
  store().setInsets(0, 0, 0, 0);
  EXPECT_EQ(screen()->pendingOps.size(), 1u) << "unchanged: no flush";
  store().setInsets(NAN, 0, 0, 0);
  EXPECT_TRUE(screen()->pendingOps.empty()) << "NaN counts as a change";
  EXPECT_EQ(screen()->rootNode->view().subviews().size(), 4u);
  store().setInsets(NAN, 0, 0, 0);
  store().setInsets(0, 0, 0, 0);
  pump();
}

// Registering a null surface creates no entry. The entry does not keep the image alive: once the
// only shared_ptr is reset, the next refresh finds no image and drops entry 3.
TEST_F(FaultsTest, CanvasSurfaceEntriesGoWhenTheirNodesAreGone) {
  CreatorUIStore::registerCanvasSurfaceNode(3, nullptr);
  EXPECT_FALSE(CreatorUIStore::hasCanvasSurfaceEntry(3));
  struct Image : NodeImageStyling {
    int refreshed = 0;
    void setTintColor(std::optional<pv::Color>) override {}
    void setObjectFit(const std::string&) override {}
    void refreshCanvasSurface(std::int64_t) override { ++refreshed; }
  };
  auto image = std::make_shared<Image>();
  CreatorUIStore::registerCanvasSurfaceNode(3, image);
  CreatorUIStore::refreshCanvasSurface(3);
  EXPECT_EQ(image->refreshed, 1);
  image.reset();
  CreatorUIStore::refreshCanvasSurface(3);
  EXPECT_FALSE(CreatorUIStore::hasCanvasSurfaceEntry(3));
}

}  // namespace
}  // namespace vantrel::testing
