// Widgets, toasts and screens end with the world that showed them: quitting, restarting, opening
// another project or going back to the launcher takes them out of the window, and the next
// world's screen takes the clicks. A world whose start fails takes only its own with it. Nothing
// of an ended world acts again: its screens' listeners never run, and its calls do nothing.

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"
#include "runtime/vantrel_engine.h"
#include "services/buffers.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "ui/screen/widget_host.h"
#include "ui/toasts/toast_view.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using vantrel::WindowContentHost;

// A project that covers the window with a widget on a backdrop and asks for two toasts.
constexpr const char* kCoveringProject = R"JS(
  _creatorUI.openScreen({type: "screen", _style: {backgroundColor: "#ffffff"}});
  _creatorUI.showWidget({type: "widget", _style: {overlayColor: "#c0392b", width: "100%", height: "100%"},
                         children: [{type: "view", _style: {width: 200, height: 100, backgroundColor: "#000000"}}]});
  _creatorUI.toast("Session expired - enter your password", 60000);
  _creatorUI.toast("second", 60000);
)JS";

// Each test gets one engine whose UI store drives a WindowContentHost set in an 800 by 600
// container, with the fixture's stepped clock as the animation clock from SetUp until TearDown
// clears it.
class WorldRelease : public ::testing::Test {
 public:
  // The clock is set before anything is shown, and the host is built with a weak reference to the
  // store before the store's hooks are installed on it. The host lays out its screen before the
  // launcher script runs in the boot world.
  void SetUp() override {
    pv::setAnimationClock(clock);
    host = std::make_shared<WindowContentHost>(container, engine.creatorUI().weak_from_this());
    WindowContentHost::installHooks(host, engine.creatorUI());
    host->layoutScreen();
    engine.run("var launcher = true;");
  }
  // Settles while the stepped clock is still set, so the test's queued work runs under it, then
  // clears the global clock so no later test sees this fixture's clock.
  void TearDown() override {
    settle();
    pv::setAnimationClock(nullptr);
  }
  // A fixed ten pumps of the main loop, not a wait for idle; every test settles this way after
  // ending or opening a world, before it asserts.
  static void settle() {
    for (int i = 0; i < 10; ++i) platform::pumpMainLoop();
  }
  // Runs in whichever world is current at the time of the call, so the same text reaches the next
  // world once a swap has happened.
  void eval(const std::string& code) { vantrel::evaluateScript(engine.currentContext(), code); }
  // Puts the project source in a buffer and returns the script that runs it by id. Nothing opens
  // until that text is evaluated in a world, which openProject and the "open another project" way
  // both do.
  static std::string openCall(const std::string& code) {
    const auto id = vantrel::Buffers::putBuffer(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code.data()), code.size()));
    return "_creatorUtils.run(" + std::to_string(id) + ");";
  }
  // Evaluates the open call and then settles, so the assertions after it see the opened world and
  // what it showed.
  void openProject(const std::string& code) {
    eval(openCall(code));
    settle();
  }
  // The toast view's queue in order, with durations dropped; empty while the host has no toast
  // view.
  std::vector<std::string> toastsQueued() const {
    std::vector<std::string> messages;
    if (host->toastView())
      for (const auto& [message, milliseconds] : host->toastView()->messageQueue()) messages.push_back(message);
    return messages;
  }
  // Counts a toast as on show only when the host has a toast view and that view is a direct
  // subview of the container.
  bool toastOnShow() const { return host->toastView() && host->toastView()->superview() == container.get(); }
  // What a click at the middle of the window lands on.
  pv::View* hitAtMiddle() const { return container->hitTest({400, 300}); }
  // Walks up from the hit view through its superviews, so a click that lands on any view inside a
  // widget counts as reaching that widget's host.
  bool hitsAWidgetHost() const {
    for (pv::View* view = hitAtMiddle(); view != nullptr; view = view->superview())
      if (dynamic_cast<vantrel::WidgetHost*>(view) != nullptr) return true;
    return false;
  }

  // Members are initialised in declaration order, so the clock, engine and container all exist
  // before SetUp builds the host from them.
  std::shared_ptr<pv::SteppedClock> clock = std::make_shared<pv::SteppedClock>(50);
  vantrel::VantrelEngine engine;
  std::shared_ptr<pv::View> container = pv::View::make(pv::Rect(0, 0, 800, 600));
  std::shared_ptr<WindowContentHost> host;
};

// The baseline the other tests start from: one widget host, a middle click landing in it, a toast
// on show, and both toasts queued in the order the project asked for them.
TEST_F(WorldRelease, TheProjectCoversTheWindowWithItsWidgetAndToasts) {
  openProject(kCoveringProject);
  ASSERT_EQ(host->openWidgetHosts().size(), 1u);
  EXPECT_TRUE(hitsAWidgetHost());
  EXPECT_TRUE(toastOnShow());
  EXPECT_EQ(toastsQueued(), (std::vector<std::string>{"Session expired - enter your password", "second"}));
}

// One way of ending the current world, run on the fixture.
struct Leaving {
  const char* name;
  std::function<void(WorldRelease&)> leave;
  bool projectAgain;  // the next world is the same project, which covers the window again
};

TEST_F(WorldRelease, WidgetsAndToastsGoWithTheWorldThatShowedThem) {
  const Leaving ways[] = {
      {"quit", [](WorldRelease& t) { t.eval("_creatorUtils.quit();"); }, false},
      {"restart", [](WorldRelease& t) { t.eval("_creatorUtils.restart();"); }, true},
      {"open another project",
       [](WorldRelease& t) { t.eval(openCall("_creatorUI.openScreen({type: 'screen'}); _creatorUI.toast('next', 1000);")); },
       false},
      {"back to the launcher", [](WorldRelease& t) { t.engine.openLauncher(std::nullopt); }, false},
  };
  // Each iteration opens the covering project anew and must end with nothing shown, as the last
  // three expectations check, so the next way starts from the same state.
  for (const Leaving& way : ways) {
    SCOPED_TRACE(way.name);
    openProject(kCoveringProject);
    ASSERT_EQ(host->openWidgetHosts().size(), 1u);
    // Held as a shared pointer so its superview can still be read after the world that showed it
    // has ended.
    const std::shared_ptr<pv::View> covering = host->openWidgetHosts().front();
    way.leave(*this);
    settle();
    EXPECT_EQ(covering->superview(), nullptr) << "the widget left the window";
    // A restart runs the covering project again, so exactly one new widget host must appear,
    // distinct from the old one, alongside the same two toasts in the same order.
    if (way.projectAgain) {
      ASSERT_EQ(host->openWidgetHosts().size(), 1u) << "only the restarted world's widget";
      EXPECT_NE(host->openWidgetHosts().front(), covering);
      // The store's list must agree with the host's: one widget host, not the old one plus the
      // new.
      EXPECT_EQ(engine.creatorUI().widgetHosts.size(), 1u);
      EXPECT_EQ(toastsQueued(), (std::vector<std::string>{"Session expired - enter your password", "second"}));
      EXPECT_TRUE(toastOnShow());
      // Quits the restarted world so the shared checks below see an empty window.
      eval("_creatorUtils.quit();");
      settle();
    } else {
      EXPECT_TRUE(host->openWidgetHosts().empty());
      EXPECT_TRUE(engine.creatorUI().widgetHosts.empty());
      EXPECT_TRUE(engine.creatorUI().widgetScreensById.empty());
      EXPECT_FALSE(hitsAWidgetHost()) << "clicks reach the next world's screen";
      // Only this way's next world asks for a toast, so a lone "next" shows that both covering
      // toasts left and the new one was queued and shown at once.
      if (std::string(way.name) == "open another project") {
        EXPECT_EQ(toastsQueued(), std::vector<std::string>{"next"});
        EXPECT_TRUE(toastOnShow()) << "the next world's toast shows at once";
        eval("_creatorUtils.quit();");
        settle();
      }
    }
    // Whichever way was taken, the window ends with no toast queued or on show and no widget host.
    EXPECT_TRUE(toastsQueued().empty());
    EXPECT_FALSE(toastOnShow());
    EXPECT_TRUE(host->openWidgetHosts().empty());
  }
}

// The second open is evaluated in the covering project's world and throws after showing a widget
// and a toast. Only what the failed world showed may go: the covering widget keeps its place in
// the container, and both earlier toasts stay.
TEST_F(WorldRelease, AProjectThatFailsToStartTakesOnlyItsOwnWidgetsAndToasts) {
  openProject(kCoveringProject);
  ASSERT_EQ(host->openWidgetHosts().size(), 1u);
  const std::shared_ptr<pv::View> covering = host->openWidgetHosts().front();
  openProject(R"JS(
    _creatorUI.showWidget({type: "widget", _style: {width: 10, height: 10}});
    _creatorUI.toast("failing", 1000);
    throw new Error("no start");
  )JS");
  // The one host left is the earlier one, so the failed world's 10 by 10 widget did not stay.
  ASSERT_EQ(host->openWidgetHosts().size(), 1u);
  EXPECT_EQ(host->openWidgetHosts().front(), covering);
  EXPECT_EQ(covering->superview(), container.get());
  EXPECT_EQ(toastsQueued(), (std::vector<std::string>{"Session expired - enter your password", "second"}));
  EXPECT_TRUE(toastOnShow());
}

// A project whose first world shows a screen with open and close listeners, and a router stack of
// two more screens when asked; every later world of it shows nothing. The listeners count through
// "test.listener".
constexpr const char* kScreenProject = R"JS(
  if (test.started() === 1) {
    var counted = {type: "screen", _style: {backgroundColor: "#2ecc71"}, children: [],
                   ol: [function () { test.listener("ol"); }], cl: [function () { test.listener("cl"); }]};
    if (typeof routed !== "undefined") {
      _creatorUI.routerOpen(counted, function () { test.listener("router"); });
      _creatorUI.routerPush({type: "screen", children: [], cl: [function () { test.listener("cl"); }]});
    } else {
      _creatorUI.openScreen(counted);
    }
  }
)JS";

// Three ways of leaving run twice, once from a single screen and once from a router stack.
// Listeners may fire while the project opens, but never after their world has ended, even when a
// later world opens screens over the place theirs held.
TEST_F(WorldRelease, ScreensGoWithTheWorldThatShowedThemAndTheirListenersNeverRun) {
  std::vector<std::string> calls;
  int started = 0;
  // Records each listener's first argument as text, or an empty string when it is called without
  // arguments.
  engine.registerCallback("test.listener", [&calls](JSContextRef context, std::span<const JSValueRef> arguments) {
    calls.push_back(arguments.empty() ? "" : vantrel::toText(context, arguments[0]));
    return vantrel::NativeResult{};
  });
  // Counts world starts since the last reset; the project shows its screen only when this returns
  // 1, so the second world after a restart shows nothing.
  engine.registerCallback("test.started", [&started](JSContextRef, std::span<const JSValueRef>) {
    return vantrel::NativeResult(nlohmann::json(++started));
  });
  const Leaving ways[] = {
      {"quit", [](WorldRelease& t) { t.eval("_creatorUtils.quit();"); }, false},
      {"restart", [](WorldRelease& t) { t.eval("_creatorUtils.restart();"); }, true},
      {"back to the launcher", [](WorldRelease& t) { t.engine.openLauncher(std::nullopt); }, false},
  };
  // For routed runs a prefix defines routed ahead of the project's code, which sends it down the
  // router branch.
  for (const bool routed : {false, true}) {
    for (const Leaving& way : ways) {
      SCOPED_TRACE(std::string(way.name) + (routed ? " from a router stack" : " from a screen"));
      // Reset each iteration so the project's first world counts as 1 again.
      started = 0;
      calls.clear();
      openProject(std::string(routed ? "var routed = true;" : "") + kScreenProject);
      ASSERT_TRUE(host->currentScreen());
      const std::shared_ptr<pv::View> shown = host->currentScreen();
      // What ran while opening; it must be non-empty and begin with the counted screen's "ol".
      const std::vector<std::string> before = calls;
      ASSERT_FALSE(before.empty());
      EXPECT_EQ(before.front(), "ol");
      way.leave(*this);
      settle();
      EXPECT_EQ(shown->superview(), nullptr) << "the screen left the window";
      EXPECT_FALSE(host->currentScreen());
      EXPECT_FALSE(engine.creatorUI().currentScreen());
      // Depth zero means the routed run's two screens went with their world too.
      EXPECT_EQ(engine.creatorUI().routerStackDepth(), 0);
      // A later world's screens close nothing of the ended one.
      eval("_creatorUI.openScreen({type: 'screen', children: []}); _creatorUI.routerOpen({type: 'screen', children: []});");
      settle();
      EXPECT_EQ(calls, before) << "no listener of the ended world ran";
      // Closes what this later world opened, and after a restart also quits the project so the
      // next iteration opens onto the launcher.
      eval("_creatorUI.closeScreen();");
      if (way.projectAgain) eval("_creatorUtils.quit();");
      settle();
    }
  }
}

// Code of an ended world that still runs (here evaluated in it after the swap) reaches nothing:
// each call answers undefined and changes nothing the next world has.
TEST_F(WorldRelease, CallsFromAnEndedWorldDoNothing) {
  // Must stay at zero: every call below comes from the ended world.
  int nativeCalls = 0;
  engine.registerCallback("test.native", [&nativeCalls](JSContextRef, std::span<const JSValueRef>) {
    ++nativeCalls;
    return vantrel::NativeResult(nlohmann::json(true));
  });
  openProject("var ended = true;");
  // Retained so the ended world's context can still be evaluated in after the quit; released at
  // the end of the test.
  JSGlobalContextRef project = JSGlobalContextRetain(JSContextGetGlobalContext(engine.currentContext()));
  eval("_creatorUtils.quit();");
  settle();
  // The current world must differ from the retained one, so the quit really ended it.
  ASSERT_NE(JSContextGetGlobalContext(engine.currentContext()), project);
  struct Call {
    const char* what;
    const char* code;
  };
  const Call calls[] = {
      {"UI: a widget", "_creatorUI.showWidget({type: 'widget', _style: {width: '100%', height: '100%'}})"},
      {"UI: a screen", "_creatorUI.openScreen({type: 'screen', children: []})"},
      {"UI: a toast", "_creatorUI.toast('from an ended world', 1000)"},
      {"timers", "setTimeout(function () { test.native(); }, 0)"},
      {"a loop", "setLoop(function () { test.native(); })"},
      {"animations", "_creatorUtils.animate(1, function () { test.native(); })"},
      {"network", "_creatorUtils.fetch('http://127.0.0.1:9/', {}, function () {}, function () {})"},
      {"a socket", "_creatorUtils.websocketOpen('ws://127.0.0.1:9/', function () {})"},
      {"media", "_creatorUtils.createAudioPlayer(0)"},
      {"stores", "_creatorUtils.localStorageSetValue('ended', 'yes')"},
      {"2D", "_rezazad2o.createEntity()"},
      {"3D", "_creator.createScene()"},
      {"canvas", "_creatorCanvas.rasterize(0, 4, 4, 1, new Float32Array(0), 0, [])"},
      {"registered functions", "test.native()"},
  };
  for (const Call& call : calls) {
    SCOPED_TRACE(call.what);
    // Wrapping each call in typeof makes the result a string even when the call gives undefined; a
    // null result is taken as a thrown exception and fails the assertion instead.
    const JSValueRef result = vantrel::evaluateScript(project, std::string("typeof (") + call.code + ")");
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(vantrel::toText(project, result), "undefined");
  }
  // Lets any timer, loop or animation the ended world asked for have its turn; none may reach
  // test.native.
  settle();
  EXPECT_EQ(nativeCalls, 0);
  EXPECT_TRUE(host->openWidgetHosts().empty());
  EXPECT_FALSE(host->currentScreen());
  EXPECT_TRUE(toastsQueued().empty());
  // The ended world's localStorageSetValue must leave nothing behind: reading the same key in the
  // current world gives undefined.
  EXPECT_EQ(vantrel::toText(engine.currentContext(),
                            vantrel::evaluateScript(engine.currentContext(), "typeof _creatorUtils.localStorageGetValue('ended')")),
            "undefined");
  // Balances the retain taken before the quit.
  JSGlobalContextRelease(project);
}

// A toast posted straight to the store belongs to no world, so quitting the covering project takes
// only that project's two toasts, and this one stays queued and on show.
TEST_F(WorldRelease, ToastsOfNoWorldStay) {
  engine.creatorUI().onToast("from the host", 60000);
  openProject(kCoveringProject);
  eval("_creatorUtils.quit();");
  settle();
  EXPECT_EQ(toastsQueued(), std::vector<std::string>{"from the host"});
  EXPECT_TRUE(toastOnShow());
}

}  // namespace
