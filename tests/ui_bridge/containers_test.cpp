// Interactive screens and widgets: presses reported with their pointer ids, drags fed to the
// tracker, presses that pass through plain containers, and outside taps on a widget's backdrop.

#include "bridge_fakes.h"
#include "ui_bridge_fixture.h"

#include "platform/view/event_dispatcher.h"
#include "ui/screen/node_container.h"
#include "ui/screen/widget_host.h"

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

// Fixture that puts a real event dispatcher over the offscreen root, so the mouse events sent here
// are hit-tested down to the screen's touch handler and reach script. The script's `touchable`
// builds a full-size interactive screen whose `_emitTouchStart` logs the pointer id and point,
// then returns whatever `startResult()` gives. Cases replace `startResult` to change that answer.
class ContainersTest : public UIBridgeTest {
 protected:
  void SetUp() override {
    UIBridgeTest::SetUp();
    // The dispatcher needs the root view as a shared pointer, and the root exists only once the
    // base SetUp has run.
    dispatcher = std::make_unique<pv::EventDispatcher>(root->root().shared_from_this());
    store().eventDispatcher = dispatcher.get();
    // The lambda captures `this` and reads the dispatcher, so TearDown must clear it before the
    // dispatcher is destroyed.
    store().isLeftMouseDown = [this] { return dispatcher->isMouseDown(); };
    run(R"JS(
      var log = [];
      var startResult = function () {
        return {onMove: function (e) { log.push("move " + e.clientX + "," + e.clientY + " " + e.deltaX + "," + e.deltaY); },
                onEnd: function (e) { log.push("end " + e.clientX + "," + e.clientY); }};
      };
      function touchable(extra) {
        var s = {type: "screen", _interactive: 1, _style: {width: "100%", height: "100%"},
                 _emitTouchStart: function (id, x, y) { log.push("start " + id + " " + x + "," + y); return startResult(); }};
        for (var k in extra) s[k] = extra[k];
        return s;
      }
    )JS");
  }
  void TearDown() override {
    // Both store hooks point into this fixture's dispatcher, so they are cleared first. The
    // dispatcher itself is reset only after the base teardown has finished with the root.
    store().eventDispatcher = nullptr;
    store().isLeftMouseDown = nullptr;
    run("_creatorUI.closeScreen();");
    UIBridgeTest::TearDown();
    dispatcher.reset();
  }
  // Coordinates are window points, the same space `hitTest` and `convertToWindow` use.
  void press(double x, double y) { dispatcher->dispatch(pv::Event::mouse(pv::EventType::MouseDown, {x, y})); }
  void drag(double x, double y) { dispatcher->dispatch(pv::Event::mouse(pv::EventType::MouseDragged, {x, y})); }
  void release(double x, double y) { dispatcher->dispatch(pv::Event::mouse(pv::EventType::MouseUp, {x, y})); }
  std::string logText() { return text("log.join('|')"); }
  // Gives null when the named node is missing or is not a NodeContainer, which the first case
  // checks before using it.
  const NodeContainer* container(const std::string& name) { return dynamic_cast<NodeContainer*>(viewOf(name)); }

  std::unique_ptr<pv::EventDispatcher> dispatcher;
};

// Trace: the press at 100,200 starts tracking. The first drag reports delta 10,5, measured from
// the press. The second reports 20,-5, measured from 110,205. The release logs only its own point,
// and afterwards the tracker for this pointer id is gone.
TEST_F(ContainersTest, PressesDragsAndReleasesReachTheScript) {
  run("var scr = touchable({}); _creatorUI.openScreen(scr);");
  ASSERT_NE(container("scr"), nullptr);
  ASSERT_TRUE(container("scr")->interactive());
  const auto id = container("scr")->touchHandler()->pointerId();
  EXPECT_GE(id, ScreenTouchHandler::kFirstPointerId);
  press(100, 200);
  drag(110, 205);
  drag(130, 200);
  release(131, 199);
  EXPECT_EQ(logText(), "start " + std::to_string(id) + " 100,200|move 110,205 10,5|move 130,200 20,-5|end 131,199");
  EXPECT_FALSE(store().trackHandlers.has(id));
}

// Two screens opened one after the other get consecutive pointer ids.
TEST_F(ContainersTest, EachHandlerTakesTheNextPointerId) {
  run("var a = touchable({}); var b = touchable({}); _creatorUI.openScreen(a);");
  const auto first = container("a")->touchHandler()->pointerId();
  run("_creatorUI.openScreen(b);");
  EXPECT_EQ(container("b")->touchHandler()->pointerId(), first + 1);
}

// The first round returns null, so the drag and release have nothing to feed. The second press
// returns 3, a non-object, which must not start tracking either.
TEST_F(ContainersTest, NullOrNonObjectResultsStartNoTracking) {
  run("startResult = function () { return null; }; var scr = touchable({}); _creatorUI.openScreen(scr);");
  press(10, 10);
  drag(20, 20);
  release(20, 20);
  run("startResult = function () { return 3; };");
  press(10, 10);
  EXPECT_FALSE(container("scr")->touchHandler()->tracking());
  release(10, 10);
  EXPECT_EQ(store().trackHandlers.size(), 0u);
}

// With `_interactive` false the container has no touch handler, and the hit test does not land on
// its view, so the press never reaches `_emitTouchStart`.
TEST_F(ContainersTest, PlainScreensLetPressesThrough) {
  run("var scr = touchable({_interactive: false}); _creatorUI.openScreen(scr);");
  EXPECT_FALSE(container("scr")->interactive());
  EXPECT_EQ(container("scr")->touchHandler(), nullptr);
  EXPECT_NE(dispatcher->hitTest({50, 50}), &viewOf("scr")->view());
  press(50, 50);
  release(50, 50);
  EXPECT_EQ(logText(), "");
}

// The view is detached between press and release. The tracker is still dropped, but no end is
// logged.
TEST_F(ContainersTest, AReleaseTheViewCannotSeeStillDropsTheTracker) {
  run("var scr = touchable({}); _creatorUI.openScreen(scr);");
  const auto id = container("scr")->touchHandler()->pointerId();
  press(10, 10);
  EXPECT_TRUE(store().trackHandlers.has(id));
  auto& view = viewOf("scr")->view();
  auto* parent = view.superview();
  // `keep` holds the view alive while it is detached. It is put back under its old parent before
  // the case ends.
  auto keep = view.shared_from_this();
  view.removeFromSuperview();
  release(12, 12);
  EXPECT_FALSE(store().trackHandlers.has(id));
  EXPECT_EQ(logText(), "start " + std::to_string(id) + " 10,10") << "no end call outside the window";
  parent->addSubview(keep);
}

// Opens an empty screen and defines a 100×100 widget `w` with one outside-tap listener, which
// counts calls in `taps`.
class WidgetTapsTest : public ContainersTest {
 protected:
  void SetUp() override {
    ContainersTest::SetUp();
    run("_creatorUI.openScreen({type: 'screen'}); var taps = 0;"
        "var w = {type: 'widget', otl: [function () { taps++; }], _style: {width: 100, height: 100}};");
  }
  // `at` throws if the widget was never shown, so call this only after `showWidget`.
  std::shared_ptr<WidgetHost> host() { return store().widgetHosts.at(idOf("w")); }
  void click(double x, double y) {
    press(x, y);
    release(x, y);
  }
};

// 500,500 lies outside the 100×100 widget, so with the overlay on it counts as an outside tap. The
// widget's centre does not count while the widget is visible, but does once the widget is hidden.
TEST_F(WidgetTapsTest, BackdropClicksOutsideTheWidgetCallTheListeners) {
  run("_creatorUI.showWidget(w);");
  host()->interceptsTaps = true;
  click(500, 500);
  EXPECT_EQ(number("taps"), 1);
  auto& widget = viewOf("w")->view();
  // Converts the widget's local centre to the window point the dispatcher expects.
  const pv::Point inside = widget.convertToWindow({50, 50});
  click(inside.x, inside.y);
  EXPECT_EQ(number("taps"), 1) << "inside the widget";
  widget.setHidden(true);
  click(inside.x, inside.y);
  EXPECT_EQ(number("taps"), 2) << "a hidden subview does not count";
}

TEST_F(WidgetTapsTest, WithoutAnOverlayClicksPassThrough) {
  run("_creatorUI.showWidget(w);");
  EXPECT_FALSE(host()->interceptsTaps);
  click(500, 500);
  EXPECT_EQ(number("taps"), 0);
}

// The press comes before the widget exists, so its host is marked as born mid-press. That press's
// release goes to the screen below. The host then swallows the release of the next click, and only
// the second click calls the listener.
TEST_F(WidgetTapsTest, TheFirstReleaseAfterAMidPressOpeningIsSwallowed) {
  press(500, 500);
  run("_creatorUI.showWidget(w);");
  host()->interceptsTaps = true;
  EXPECT_TRUE(host()->bornMidPress);
  release(500, 500);
  click(500, 500);
  EXPECT_EQ(number("taps"), 0) << "the release reached the screen below, so the host's first release is this one";
  click(500, 500);
  EXPECT_EQ(number("taps"), 1);
}

}  // namespace
}  // namespace vantrel::testing
