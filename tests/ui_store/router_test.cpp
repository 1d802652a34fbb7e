// The router stack, openScreen and closeScreen: ids, hooks, listeners and transitions.

#include "ui_store_fixture.h"

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;

// page builds a screen whose open listener (ol) logs "ol:name" and whose close listener (cl) logs
// "cl:name". onChange records the name of each new top of the stack.
class RouterTest : public UIStoreTest {
 protected:
  void SetUp() override {
    UIStoreTest::SetUp();
    run(R"JS(
      var log = [];
      function page(name) {
        return {type: "screen", name: name, ol: [function () { log.push("ol:" + name); }],
                cl: [function () { log.push("cl:" + name); }]};
      }
      var changes = [];
      function onChange(top) { changes.push(top.name); }
    )JS");
  }
  std::string logText() { return text("log.join(' ')"); }
  std::string changesText() { return text("changes.join(' ')"); }
  // Returns an empty string when there is no current screen or it has no script object. Otherwise
  // it reads the screen object's name property.
  std::string currentName() {
    const auto& screen = store().currentScreen();
    if (!screen || !screen->nodeJS) return "";
    return toText(engine->currentContext(),
                  getProperty(engine->currentContext(), screen->nodeJS.object(), "name"));
  }
};

// a opens the stack at depth 1, then b and c push it to 3. c is the third screen, so it gets
// screen id 2.
TEST_F(RouterTest, PushPopAndReplaceWithListenersHooksAndTransitions) {
  run("var a = page('a'); ui.routerOpen(a, onChange, true);");
  EXPECT_EQ(logText(), "ol:a");
  EXPECT_EQ(changesText(), "a");
  EXPECT_EQ(store().routerStackDepth(), 1);
  EXPECT_EQ(store().screenTransition(), 0) << "routerOpen leaves the transition";
  EXPECT_EQ(currentName(), "a");

  run("var b = page('b'); ui.routerPush(b); var c = page('c'); ui.routerPush(c);");
  EXPECT_EQ(store().routerStackDepth(), 3);
  EXPECT_EQ(store().screenTransition(), 0) << "the offscreen root writes 0 back on open";
  EXPECT_EQ(changesText(), "a b c");
  EXPECT_EQ(currentName(), "c");
  EXPECT_EQ(*store().currentScreen()->screenId, 2);

  hookCalls.clear();
  store().setScreenTransition(7);
  // With depth 3, a target of 5 is at or beyond the top. Nothing happens, the transition set to 7
  // is kept and no hook runs.
  run("ui.routerPop(5);");
  EXPECT_EQ(store().routerStackDepth(), 3) << "a target at or beyond the top does nothing";
  EXPECT_EQ(store().screenTransition(), 7);
  EXPECT_TRUE(hookCalls.empty());

  // Wraps the open hook so each call also logs the transition value seen at that moment, then
  // calls the original hook, which logs plain "screenOpen".
  store().onScreenOpen = [this, inner = store().onScreenOpen](const auto& view) {
    hookCalls.push_back("screenOpen:" + std::to_string(store().screenTransition()));
    inner(view);
  };
  // Popping one screen shows b again. The hook sees transition -1 while b opens. c's object is
  // zeroed, and its close listener never runs.
  run("ui.routerPop(-1);");
  EXPECT_EQ(store().routerStackDepth(), 2);
  EXPECT_THAT(hookCalls, ElementsAre("screenOpen:-1", "screenOpen"));
  EXPECT_EQ(changesText(), "a b c b");
  EXPECT_EQ(logText(), "ol:a ol:b ol:c") << "popped screens get no close listeners";
  EXPECT_EQ(number("c._id"), 0);

  // Replacing swaps the top b for d, so the depth stays at 2.
  run("var d = page('d'); ui.routerReplace(d);");
  EXPECT_EQ(store().routerStackDepth(), 2);
  EXPECT_EQ(currentName(), "d");
  EXPECT_EQ(number("b._id"), 0) << "the replaced screen is removed";
  EXPECT_EQ(changesText(), "a b c b d");

  // Popping to index 0 leaves only a. A later pop of -1 with a single screen changes nothing.
  run("ui.routerPop(0);");
  EXPECT_EQ(store().routerStackDepth(), 1);
  EXPECT_EQ(currentName(), "a");
  run("ui.routerPop(-1);");
  EXPECT_EQ(store().routerStackDepth(), 1) << "the root screen is never popped";
}

// On an empty stack, routerReplace acts like a push. Popping to index 1 keeps indexes 0 and 1, so
// s is on top at depth 2.
TEST_F(RouterTest, PopToAnIndexAndReplaceOnAnEmptyStack) {
  run("ui.routerReplace(page('r'));");
  EXPECT_EQ(store().routerStackDepth(), 1);
  EXPECT_EQ(currentName(), "r");
  run("ui.routerPush(page('s')); ui.routerPush(page('t')); ui.routerPop(1);");
  EXPECT_EQ(store().routerStackDepth(), 2);
  EXPECT_EQ(currentName(), "s");
  EXPECT_EQ(store().screenTransition(), 0);
}

// routerOpen closes the screen that openScreen showed (cl:o), but earlier router screens go
// without their close listener. Opening without a listener, or with a non-function one, leaves
// none.
TEST_F(RouterTest, RouterOpenClosesTheOpenedScreenAndClearsAnUndefinedListener) {
  run("ui.openScreen(page('o')); ui.routerOpen(page('a'), onChange); ui.routerOpen(page('b'));");
  EXPECT_EQ(logText(), "ol:o cl:o ol:a ol:b") << "router screens are dropped without close listeners";
  EXPECT_EQ(changesText(), "a") << "no listener after routerOpen without one";
  EXPECT_FALSE(store().navOnChange());
  run("ui.routerOpen(page('c'), 'not a function');");
  EXPECT_FALSE(store().navOnChange()) << "only functions are kept";
  run("ui.routerOpen(page('e'), null); ui.routerPush(page('f'));");
  EXPECT_EQ(currentName(), "f");
}

// eval does not pump, so the close hook waits in the queue until pump runs it. Restore reopens b
// with the hook but not b's open listener. The test then waits up to 3 seconds on the main loop
// until the slide leaves one root subview.
TEST_F(RouterTest, HideQueuesTheCloseHookAndRestoreShowsTheTopAgain) {
  run("ui.routerOpen(page('a')); ui.routerPush(page('b'));");
  hookCalls.clear();
  eval("ui.routerHide();");
  EXPECT_TRUE(hookCalls.empty()) << "queued";
  pump();
  EXPECT_THAT(hookCalls, ElementsAre("screenClose"));
  EXPECT_EQ(currentName(), "b");
  run("ui.routerRestore();");
  EXPECT_THAT(hookCalls, ElementsAre("screenClose", "screenOpen"));
  EXPECT_EQ(logText(), "ol:a ol:b") << "no listener on restore";
  // The pushed screen slid in over "a", as in the window; once "a" has slid out, only the top
  // is left.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return root->root().subviews().size() == 1; },
                                          std::chrono::milliseconds(3000)));
  ASSERT_EQ(root->root().subviews().size(), 1u);
  EXPECT_EQ(root->root().subviews()[0], store().currentScreen()->rootNode->viewPtr());
}

// The second openScreen gives y id 0 again and leaves one screen in the table. Ids 7 and -1 find
// no screen, and node handle 0 belongs to no screen.
TEST_F(RouterTest, OpenScreenTwiceRestartsIdsAndGetScreenAnswersNoneOutOfRange) {
  run("ui.openScreen(page('x')); ui.openScreen(page('y'));");
  EXPECT_EQ(*store().currentScreen()->screenId, 0);
  EXPECT_EQ(CreatorUIStore::screens().size(), 1u);
  EXPECT_EQ(CreatorUIStore::getScreen(0), store().currentScreen());
  EXPECT_EQ(CreatorUIStore::getScreen(7), nullptr);
  EXPECT_EQ(CreatorUIStore::getScreen(-1), nullptr);
  EXPECT_EQ(CreatorUIStore::getNodeScreen(0), nullptr);
}

// Fault: ids restart at 0 when openScreen replaces a screen, so screens still on the router
// stack must not keep theirs.
TEST_F(RouterTest, OpenScreenDismantlesALiveRouterStack) {
  // openScreen with a live stack of a and b closes the shown b (cl:b), empties the stack, zeroes a
  // and marks every screen other than o as removed. A restore then has nothing to show, so o stays
  // current.
  run("var a = page('a'), b = page('b'); ui.routerOpen(a); ui.routerPush(b); ui.openScreen(page('o'));");
  EXPECT_EQ(store().routerStackDepth(), 0);
  EXPECT_EQ(logText(), "ol:a ol:b cl:b ol:o") << "the shown screen closes";
  EXPECT_EQ(number("a._id"), 0);
  for (const auto& screen : CreatorUIStore::screens()) {
    if (screen != store().currentScreen()) {
      EXPECT_TRUE(screen->removed);
    }
  }
  run("ui.routerRestore();");
  EXPECT_EQ(currentName(), "o");
}

// Fault: a router top closed with closeScreen is freed; restoring must not show it again.
TEST_F(RouterTest, RestoreSkipsScreensThatWereClosed) {
  // closeScreen frees the top b and leaves nothing current. Restore skips b and shows a, at depth
  // 1, with a single open hook.
  run("ui.routerOpen(page('a')); ui.routerPush(page('b')); ui.closeScreen();");
  EXPECT_FALSE(store().currentScreen());
  hookCalls.clear();
  run("ui.routerRestore();");
  EXPECT_EQ(currentName(), "a");
  EXPECT_EQ(store().routerStackDepth(), 1);
  EXPECT_THAT(hookCalls, ElementsAre("screenOpen"));
}

// Releasing the current context's callbacks drops the change listener, so the later push records
// no change.
TEST_F(RouterTest, TheChangeListenerGoesWithItsWorld) {
  run("ui.routerOpen(page('a'), onChange);");
  ASSERT_TRUE(store().navOnChange());
  store().releaseInputCallbacks(engine->currentContext());
  EXPECT_FALSE(store().navOnChange());
  run("ui.routerPush(page('b'));");
  EXPECT_EQ(changesText(), "a");
}

// A project open replaces the context. The change listener, the resize callback, the router stack
// and the current screen all go with the old world, and the router still accepts a push
// afterwards.
TEST_F(RouterTest, AWorldSwapReleasesTheChangeListenerAndTheScreens) {
  engine->run("var booted = true;");
  run("ui.routerOpen(page('a'), onChange); ui.onResize(function () {});");
  const JSGlobalContextRef before = engine->currentContext();
  ASSERT_TRUE(store().navOnChange());
  eval(openProjectCall("test.report('new world');"));
  pump();
  ASSERT_NE(engine->currentContext(), before);
  EXPECT_EQ(takeReports(), std::vector<std::string>{"new world"});
  EXPECT_FALSE(store().navOnChange());
  EXPECT_FALSE(store().onResizeCallback());
  EXPECT_EQ(store().routerStackDepth(), 0) << "the ended world's screens went with it";
  EXPECT_FALSE(store().currentScreen());
  run("ui.routerPush({type: 'screen'});");
  EXPECT_EQ(store().routerStackDepth(), 1);
}

}  // namespace
}  // namespace vantrel::testing
