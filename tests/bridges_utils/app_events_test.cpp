// Lifecycle events through _creatorUtils: one callback per world, pause and resume, online and
// offline (path updates driven here), the launch URL, and keyboard callbacks that never fire.

#include "engine/retained_world.h"
#include "platform/reachability_monitor.h"
#include "utils_world.h"

#include <thread>

namespace vantrel::testing {
namespace {

// Adds a second script world, made on first use, next to the engine's own, plus a recorder
// callback that reports its arguments joined by spaces.
class AppEventsTest : public UtilsWorld {
 protected:
  void SetUp() override {
    UtilsWorld::SetUp();
    // Runs a first script in the engine before each test.
    engine->run("var booted = true;");
  }

  // A second world beside the engine's, with the same `_creatorUtils`.
  JSGlobalContextRef otherWorld() {
    // RetainedWorld keeps its own reference, so the context from newScriptContext is released
    // right after it is stored.
    if (other_.get() == nullptr) {
      JSGlobalContextRef context = newScriptContext();
      other_ = RetainedWorld(context);
      JSGlobalContextRelease(context);
      setProperty(other_.get(), globalObject(other_.get()), "_creatorUtils", utils().wrap(other_.get()));
    }
    return other_.get();
  }
  std::string otherText(const std::string& code) { return toText(otherWorld(), evaluateScript(otherWorld(), code)); }

  static constexpr const char* kRecorder =
      "_creatorUtils.registerAppEvent(function () { test.report(Array.prototype.join.call(arguments, ' ')); });";

  void TearDown() override {
    // Drops the second world's app-event callbacks before that world is released, so the shared
    // AppEvents keeps none for it.
    if (other_.get() != nullptr) utils().appEvents().removeCallbacks(other_.get());
    other_ = RetainedWorld();
    UtilsWorld::TearDown();
  }

 private:
  RetainedWorld other_;
};

// Two registrations in the main world plus one in the other give a count of 2: the latest replaces
// the earlier one per world, and each world gets the event with its data.
TEST_F(AppEventsTest, OneCallbackPerWorldTheLatestWinsAndWorldsGetTheirOwn) {
  eval("_creatorUtils.registerAppEvent(function (e) { test.report('first ' + e); });");
  eval("_creatorUtils.registerAppEvent(function (e) { test.report('second ' + e); });");
  otherText("var got = []; _creatorUtils.registerAppEvent(function (e, d) { got.push(e + ' ' + d); });");
  EXPECT_EQ(utils().appEvents().callbackCount(), 2u);

  engine->emitUrl("vantrel://open/1");
  EXPECT_EQ(takeReports(), std::vector<std::string>{"second url"});
  EXPECT_EQ(otherText("got.join()"), "url vantrel://open/1");
  // Emitting a URL also sets what getLaunchUrl returns.
  EXPECT_EQ(text("_creatorUtils.getLaunchUrl()"), "vantrel://open/1");
}

// pause arrives with one argument, the event name; url arrives with two, name and URL.
TEST_F(AppEventsTest, EventsWithoutDataCarryOnlyTheirNameAndTheUrlCarriesTheUrl) {
  eval("_creatorUtils.registerAppEvent(function () { test.report(arguments.length + ':' + "
       "Array.prototype.join.call(arguments, '|')); });");
  utils().appEvents().didHide();
  engine->emitUrl("https://example.com/a?b=c");
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"1:pause", "2:url|https://example.com/a?b=c"}));
}

// Only changes of state emit: showing while active, a second hide and a second show each emit
// nothing.
TEST_F(AppEventsTest, HideAndShowPauseAndResumeOnlyOnTransitions) {
  eval(kRecorder);
  AppEvents& events = utils().appEvents();
  EXPECT_EQ(text("_creatorUtils.appState()"), "active");

  events.returnToForeground();  // shown without a hide: nothing
  events.didHide();
  events.didHide();  // hidden twice: one pause
  EXPECT_EQ(text("_creatorUtils.appState()"), "background");
  events.returnToForeground();
  events.returnToForeground();
  EXPECT_EQ(text("_creatorUtils.appState()"), "active");
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"pause", "resume"}));
}

// The first update only sets the state; after it, the list false, true, true, false, true reports
// only the three changes.
TEST_F(AppEventsTest, TheFirstPathUpdateIsSilentAndLaterOnesReportChanges) {
  eval(kRecorder);
  AppEvents& events = utils().appEvents();
  EXPECT_EQ(text("_creatorUtils.isOnline()"), "true");

  events.pathUpdate(false);  // first: sets the state, says nothing
  EXPECT_EQ(text("_creatorUtils.isOnline()"), "false");
  EXPECT_TRUE(takeReports().empty());

  const bool updates[] = {false, true, true, false, true};
  for (bool satisfied : updates) events.pathUpdate(satisfied);
  EXPECT_EQ(takeReports(), (std::vector<std::string>{"online", "offline", "online"}));
  EXPECT_EQ(text("_creatorUtils.isOnline()"), "true");
}

// The source hook is set only while makeEngine runs, then cleared; the first report(true) is the
// silent first update and report(false) is the change.
TEST_F(AppEventsTest, ReachabilityReportsComeFromTheSourceInUse) {
  std::function<void(bool)> report;
  AppEvents::setReachabilitySource([&report](std::function<void(bool)> r) -> std::shared_ptr<void> {
    report = std::move(r);
    return std::make_shared<int>(0);
  });
  makeEngine();
  AppEvents::setReachabilitySource(nullptr);
  engine->run(kRecorder);
  ASSERT_TRUE(report);
  report(true);
  report(false);
  EXPECT_EQ(takeReports(), std::vector<std::string>{"offline"});
  EXPECT_EQ(text("_creatorUtils.isOnline()"), "false");
}

// An emit from another thread is queued, and the callback runs only when pump works the main loop.
TEST_F(AppEventsTest, EmitsFromOtherThreadsArriveOnTheMainThread) {
  eval(kRecorder);
  std::thread([this] { utils().appEvents().emit("url", std::string("from-thread")); }).join();
  EXPECT_TRUE(takeReports().empty());
  pump();
  EXPECT_EQ(takeReports(), std::vector<std::string>{"url from-thread"});
}

// Opening a project replaces the boot world; after pump only the project world's callback is left
// and it alone hears the pause.
TEST_F(AppEventsTest, AReleasedWorldHearsNothingMore) {
  eval("_creatorUtils.registerAppEvent(function (e) { test.report('boot ' + e); });");
  eval(openProjectCall("_creatorUtils.registerAppEvent(function (e) { test.report('project ' + e); });"));
  pump();
  EXPECT_EQ(utils().appEvents().callbackCount(), 1u);
  utils().appEvents().didHide();
  EXPECT_EQ(takeReports(), std::vector<std::string>{"project pause"});
}

// Without a launch URL getLaunchUrl gives undefined, and setLaunchUrl(std::nullopt) returns it to
// that.
TEST_F(AppEventsTest, LaunchUrlIsUndefinedWithoutOne) {
  EXPECT_EQ(text("typeof _creatorUtils.getLaunchUrl()"), "undefined");
  engine->setLaunchUrl("https://example.com/");
  EXPECT_EQ(text("_creatorUtils.getLaunchUrl()"), "https://example.com/");
  engine->setLaunchUrl(std::nullopt);
  EXPECT_EQ(text("_creatorUtils.getLaunchUrl() === undefined"), "true");
}

// Keyboard callbacks follow the same one-per-world rule, so the two main-world registrations and
// one in the other world count as 2.
TEST_F(AppEventsTest, KeyboardCallbacksAreKeptPerWorldAndTheHeightStaysZero) {
  eval("_creatorUtils.registerKeyboardEvent(function () { test.report('keyboard'); });");
  eval("_creatorUtils.registerKeyboardEvent(function () { test.report('keyboard again'); });");
  otherText("_creatorUtils.registerKeyboardEvent(function () {});");
  EXPECT_EQ(utils().keyboardEvents().callbackCount(), 2u);
  EXPECT_EQ(text("_creatorUtils.keyboardHeight()"), "0");
  utils().keyboardEvents().removeCallbacks(otherWorld());
  EXPECT_EQ(utils().keyboardEvents().callbackCount(), 1u);
  // Pumping fires no keyboard callback.
  pump();
  EXPECT_TRUE(takeReports().empty());
}

}  // namespace
}  // namespace vantrel::testing

namespace vantrel::testing {
namespace {

// The monitor reports once on a later main-loop turn, never from its constructor, and a monitor
// destroyed before that turn never reports.
TEST(ReachabilityMonitorTest, ReportsTheStateAtStartOnALaterTurnAndNothingAfterItIsGone) {
  int reports = 0;
  {
    platform::ReachabilityMonitor monitor([&reports](bool) { ++reports; });
    EXPECT_EQ(reports, 0);
    platform::pumpMainLoopUntil([&] { return reports > 0; }, std::chrono::seconds(5));
    EXPECT_EQ(reports, 1);
  }
  platform::ReachabilityMonitor kept([&reports](bool) { ++reports; });
  { platform::ReachabilityMonitor dropped([&reports](bool) { reports += 100; }); }
  platform::pumpMainLoopUntil([&] { return reports > 1; }, std::chrono::seconds(5));
  // The extra 20 ms gives the dropped monitor time to report if it still could, so reports staying
  // at 2 shows it did not.
  platform::pumpMainLoop(std::chrono::milliseconds(20));
  EXPECT_EQ(reports, 2);  // the dropped monitor never reported
}

}  // namespace
}  // namespace vantrel::testing
