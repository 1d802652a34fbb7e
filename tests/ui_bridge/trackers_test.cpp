// Drag trackers fed by the self-test hooks and by pointer moves, their release with their world,
// and the self-test hooks for typing, scrolling, widgets and buttons.

#include "bridge_fakes.h"
#include "ui_bridge_fixture.h"

namespace vantrel::testing {
namespace {

// Installs the bridge fakes and opens `scr`, whose `_emitTouchStart` logs the pointer id and
// point, then returns `startResult()`. By default that is a tracker that logs each move and the
// end, with their deltas. Cases reassign `startResult`.
class TrackersTest : public UIBridgeTest {
 protected:
  void SetUp() override {
    UIBridgeTest::SetUp();
    installBridgeFakes();
    run(R"JS(
      var log = [];
      function tracker() {
        return {onMove: function (e) { log.push("move " + e.clientX + "," + e.clientY + " " + e.deltaX + "," + e.deltaY); },
                onEnd: function (e) { log.push("end " + e.clientX + "," + e.clientY + " " + e.deltaX + "," + e.deltaY); }};
      }
      var startResult = tracker;
      var scr = {type: "screen", _emitTouchStart: function (id, x, y) { log.push("start " + id + " " + x + "," + y); return startResult(); }};
      _creatorUI.openScreen(scr);
    )JS");
  }
  std::string logText() { return text("log.join('|')"); }
};

// A drag from 0,0 to 100,50 is split into ten equal moves of 10,5. The end has delta 0,0 because
// it lands on the last move's point. The log shows pointer id 2000, and that tracker is gone
// afterwards.
TEST_F(TrackersTest, ScreenDragMovesTenTimesThenEnds) {
  EXPECT_TRUE(store().debugScreenDrag(0, 0, 100, 50));
  EXPECT_EQ(logText(),
            "start 2000 0,0|move 10,5 10,5|move 20,10 10,5|move 30,15 10,5|move 40,20 10,5|move 50,25 10,5|"
            "move 60,30 10,5|move 70,35 10,5|move 80,40 10,5|move 90,45 10,5|move 100,50 10,5|end 100,50 0,0");
  EXPECT_FALSE(store().trackHandlers.has(2000));
}

// Starts a tracker for pointer 7 at 0,0 directly. Each delta is measured from the point of the
// call before: 10, then 15-10=5, then 30-15=15, and 0 at the end.
TEST_F(TrackersTest, DeltasAreMeasuredFromThePreviousCall) {
  run("var t = tracker();");
  JSContextRef context = engine->currentContext();
  ASSERT_TRUE(store().trackHandlers.start(7, context, evaluateScript(context, "t"), {0, 0}));
  store().onTouchMove(7, {10, 0});
  store().onTouchMove(7, {15, 0});
  store().onTouchMove(7, {30, 0});
  store().onTouchEnd(7, {30, 0});
  EXPECT_EQ(logText(), "move 10,0 10,0|move 15,0 5,0|move 30,0 15,0|end 30,0 0,0");
}

// Without `onMove` the end delta is measured from the start point: 25-5=20 and 45-5=40.
TEST_F(TrackersTest, AHandlerWithOnlyOnEndGetsNoMoves) {
  run("startResult = function () { return {onEnd: function (e) { log.push('end ' + e.deltaX + ',' + e.deltaY); }}; };");
  EXPECT_TRUE(store().debugScreenDrag(5, 5, 25, 45));
  EXPECT_EQ(logText(), "start 2000 5,5|end 20,40");
}

// Null, undefined, a number, a string and a boolean all make the drag report false and leave no
// tracker.
TEST_F(TrackersTest, OnlyObjectsBecomeTrackers) {
  for (const char* result : {"null", "undefined", "5", "'text'", "true"}) {
    run(std::string("log = []; startResult = function () { return ") + result + "; };");
    EXPECT_FALSE(store().debugScreenDrag(0, 0, 10, 10)) << result;
    EXPECT_EQ(store().trackHandlers.size(), 0u) << result;
  }
  run("log = []; startResult = function () { return function () {}; };");
  // A function is accepted as a tracker because it is an object.
  EXPECT_TRUE(store().debugScreenDrag(0, 0, 10, 10)) << "a function is an object";
}

TEST_F(TrackersTest, ATrackerWithoutMethodsIsDroppedAtRelease) {
  // An empty object starts the drag, so it reports true, but no tracker is left once the drag is
  // over.
  run("startResult = function () { return {}; };");
  EXPECT_TRUE(store().debugScreenDrag(0, 0, 10, 10));
  EXPECT_EQ(store().trackHandlers.size(), 0u);
  // A release for a pointer without a tracker does nothing.
  store().onTouchEnd(12345, {1, 1});
  store().onTouchMove(12345, {1, 1});
}

TEST_F(TrackersTest, DragGLNeedsATouchStartCallback) {
  // With no touch-start callback registered, the GL drag reports false and logs nothing.
  EXPECT_FALSE(store().debugDragGL(0, 0, 10, 10));
  EXPECT_EQ(logText(), "");
  run("_creatorUI.registerTouchStartEvent(function (id, x, y, entity) {"
      "  log.push('gl ' + id + ' ' + x + ',' + y + ' ' + entity); return tracker(); });");
  // The callback gets pointer id 0 and entity 0. The first move is 2,2 with delta 1,0, since
  // (11-1)/10 = 1. `log[11]` is the end after ten moves.
  EXPECT_TRUE(store().debugDragGL(1, 2, 11, 2));
  EXPECT_EQ(text("log[0]"), "gl 0 1,2 0");
  EXPECT_EQ(text("log[1]"), "move 2,2 1,0");
  EXPECT_EQ(text("log[11]"), "end 11,2 0,0");
  run("log = []; _creatorUI.registerTouchStartEvent(function () { return null; });");
  // A callback that returns null makes the drag report false.
  EXPECT_FALSE(store().debugDragGL(1, 2, 11, 2));
  EXPECT_EQ(logText(), "");
  run("_creatorUI.registerTouchStartEvent(42);");
  EXPECT_FALSE(store().onTouchStartCallback()) << "a value that is no function clears the callback";
}

// Releasing a context drops the touch-start, touch-end and resize callbacks, and every tracker
// started with that context.
TEST_F(TrackersTest, ReleasingAWorldDropsItsTrackersAndCallbacks) {
  run("_creatorUI.registerTouchStartEvent(function () {}); _creatorUI.registerTouchEndEvent(function () {});"
      "_creatorUI.registerResizeEvent(function () {}); var t = tracker();");
  JSContextRef context = engine->currentContext();
  store().trackHandlers.start(3, context, evaluateScript(context, "t"), {0, 0});
  store().releaseInputCallbacks(context);
  EXPECT_FALSE(store().onTouchStartCallback());
  EXPECT_FALSE(store().onTouchEndCallback());
  EXPECT_FALSE(store().onResizeCallback());
  EXPECT_EQ(store().trackHandlers.size(), 0u);
}

TEST_F(TrackersTest, ScreenDragWithoutAScreenIsFalse) {
  // The pump lets the close finish before the current screen is cleared by hand. Every debug hook
  // then reports false or no value.
  run("_creatorUI.closeScreen();");
  pump();
  store().setCurrentScreen(nullptr);
  EXPECT_FALSE(store().debugScreenDrag(0, 0, 1, 1));
  EXPECT_FALSE(store().debugTypeFirstInput("x"));
  EXPECT_FALSE(store().debugScrollFirst(10));
  EXPECT_FALSE(store().debugClickFirstButton());
  EXPECT_FALSE(store().debugDismissFirstWidget());
}

// `b` is typed into before `a` because only `b` has change listeners. With no listeners anywhere,
// the first input wins. A text area is used only when no input exists, and an empty screen gives
// no value.
TEST_F(TrackersTest, TypingPrefersTheFirstInputWithChangeListeners) {
  run(R"JS(
    var a = {type: "test-input"}, b = {type: "test-input", cl: [function () {}]}, area = {type: "test-area"};
    _creatorUI.openScreen({type: "screen", children: [area, a, b]});
  )JS");
  EXPECT_EQ(store().debugTypeFirstInput("hey"), "hey");
  EXPECT_EQ(text("_creatorUI.getTextValue(b._id) + '|' + _creatorUI.getTextValue(a._id)"), "hey|");
  run("var c = {type: 'test-input'}; _creatorUI.openScreen({type: 'screen', children: [area, c]});");
  EXPECT_EQ(store().debugTypeFirstInput("x"), "x");
  EXPECT_EQ(text("_creatorUI.getTextValue(c._id)"), "x");
  run("_creatorUI.openScreen({type: 'screen', children: [area]});");
  EXPECT_EQ(store().debugTypeFirstInput("y"), "y") << "no input: the first text area";
  run("_creatorUI.openScreen({type: 'screen'});");
  EXPECT_EQ(store().debugTypeFirstInput("z"), std::nullopt);
}

// Build order visits the nested view first, so `s1` and `b1` come before `s2` and `b2`.
TEST_F(TrackersTest, ScrollAndClickTakeTheFirstInBuildOrder) {
  run(R"JS(
    var s1 = {type: "test-scroll"}, s2 = {type: "test-scroll"}, b1 = {type: "test-button"}, b2 = {type: "test-button"};
    _creatorUI.openScreen({type: "screen", children: [{type: "view", children: [s1, b1]}, s2, b2]});
  )JS");
  // Scrolling by -5 leaves an offset of 0. Scrolling by 40 gives 40, and `s2` stays at 0.
  EXPECT_EQ(store().debugScrollFirst(-5), 0);
  EXPECT_EQ(store().debugScrollFirst(40), 40);
  EXPECT_EQ(dynamic_cast<FakeScroll*>(viewOf("s2"))->offset, 0);
  EXPECT_TRUE(store().debugClickFirstButton());
  EXPECT_EQ(dynamic_cast<FakeClickButton*>(viewOf("b1"))->clicks, 1);
  EXPECT_EQ(dynamic_cast<FakeClickButton*>(viewOf("b2"))->clicks, 0);
}

// Both listeners run, giving 1 + 10 = 11, and the widget host stays in place.
TEST_F(TrackersTest, DismissCallsTheFirstWidgetsOutsideTapListeners) {
  run("var taps = 0; var w = {type: 'widget', otl: [function () { taps++; }, function () { taps += 10; }]};"
      "_creatorUI.showWidget(w);");
  EXPECT_TRUE(store().debugDismissFirstWidget());
  EXPECT_EQ(number("taps"), 11);
  EXPECT_EQ(store().widgetHosts.size(), 1u) << "the widget itself is not hidden";
  // After the widget is hidden, the only shown widget has no outside-tap listeners, so dismissing
  // reports false.
  run("_creatorUI.hideWidget(w); _creatorUI.showWidget({type: 'widget', otl: []});");
  EXPECT_FALSE(store().debugDismissFirstWidget());
}

}  // namespace
}  // namespace vantrel::testing
