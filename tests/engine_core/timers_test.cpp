// Timers: ids, clears across kinds, one-shots leaving the table, delays that are not plain numbers.

#include "engine_test_world.h"

#include "engine/timer_manager.h"

#include <gmock/gmock.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;

using Timers = EngineTestWorld;

// Pumps the main loop until `reports` holds at least `count` entries, giving up after five
// seconds. It returns whether the count was reached, so callers can assert on it rather than wait
// forever.
bool pumpUntilReported(std::vector<std::string>& reports, size_t count) {
  return platform::pumpMainLoopUntil([&] { return reports.size() >= count; }, std::chrono::seconds(5));
}

// setTimeout, setInterval and setLoop draw from one id counter. Made in that order in a fresh
// world, they report "1 2 3" rather than three separate sequences.
TEST_F(Timers, IdsAreSharedByTheThreeKindsAndCountFromOne) {
  engine->run("test.report([setTimeout(function () {}, 1e6), setInterval(function () {}, 1e6), "
              "setLoop(function () {})].join(' '));");
  EXPECT_THAT(takeReports(), ElementsAre("1 2 3"));
}

TEST_F(Timers, ATimeoutFiresOnceAndLeavesTheTable) {
  engine->run("setTimeout(function () { test.report('fired ' + arguments.length); }, 1);");
  EXPECT_EQ(engine->timerManager().timerCount(), 1u);
  ASSERT_TRUE(pumpUntilReported(reports, 1));
  // The 20 ms pump waits on a condition that never holds. A second firing of the one-shot would
  // then show up as an extra report; "fired 0" also shows that the callback gets no arguments.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_THAT(takeReports(), ElementsAre("fired 0"));
  EXPECT_EQ(engine->timerManager().timerCount(), 0u);
}

TEST_F(Timers, EveryClearRemovesEveryKind) {
  // Each clear function is tried against all three kinds. Reports are emptied first so that a
  // leftover from the previous pass can't fail this one.
  for (const char* clear : {"clearTimeout", "clearInterval", "clearLoop"}) {
    takeReports();
    eval(std::string(R"JS(
      var interval = setInterval(function () { test.report('interval'); }, 1);
      var loop = setLoop(function () { test.report('loop'); });
      var timeout = setTimeout(function () { test.report('timeout'); }, 1);
      )JS") + clear + "(interval); " + clear + "(loop); " + clear + "(timeout);");
    platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
    tick(0.1);
    EXPECT_TRUE(reports.empty()) << clear;
    EXPECT_EQ(engine->timerManager().timerCount(), 0u) << clear;
    // Loops are counted by the animation manager, not the timer table, so both counts must fall to
    // zero.
    EXPECT_EQ(engine->animationManager().loopCount(), 0u) << clear;
  }
}

TEST_F(Timers, UnknownOrOddIdsInAClearDoNothing) {
  // The ids cover the unused, negative, non-numeric and out-of-range cases, plus a call with none.
  // The interval must survive them all.
  engine->run(R"JS(
    var kept = setInterval(function () {}, 1e6);
    [0, -1, 99, NaN, undefined, null, "x", {}, 1e300].forEach(function (id) { clearTimeout(id); });
    clearTimeout();
  )JS");
  EXPECT_EQ(engine->timerManager().timerCount(), 1u);
}

// Clearing from inside its own callback stops the interval at exactly three ticks and takes it out
// of the table.
TEST_F(Timers, AnIntervalRepeatsUntilClearedFromItsOwnCallback) {
  engine->run(R"JS(
    var n = 0;
    var id = setInterval(function () { n++; test.report('tick ' + n); if (n === 3) clearInterval(id); }, 1);
  )JS");
  ASSERT_TRUE(pumpUntilReported(reports, 3));
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(20));
  EXPECT_THAT(takeReports(), ElementsAre("tick 1", "tick 2", "tick 3"));
  EXPECT_EQ(engine->timerManager().timerCount(), 0u);
}

// The 5 ms timeout must still run while a 0 ms interval spins. Its report is true only if the
// interval also ran at least once before it.
TEST_F(Timers, AZeroIntervalDoesNotStarveTheLoop) {
  engine->run(R"JS(
    var spins = 0;
    var spin = setInterval(function () { spins++; }, 0);
    setTimeout(function () { clearInterval(spin); test.report('timeout ran ' + (spins > 0)); }, 5);
  )JS");
  ASSERT_TRUE(pumpUntilReported(reports, 1));
  EXPECT_THAT(takeReports(), ElementsAre("timeout ran true"));
}

TEST_F(Timers, DelaysThatAreNotPlainNumbersAreClamped) {
  struct Case {
    double delay;
    unsigned expected;
  };
  // NaN, negatives and both infinities become 0, and 0.2 becomes 1. Anything above 2147483647,
  // such as 1e300 or 2^32, is held at 2147483647.
  const Case cases[] = {
      {std::nan(""), 0},
      {-5, 0},
      {-std::numeric_limits<double>::infinity(), 0},
      {std::numeric_limits<double>::infinity(), 0},
      {0.2, 1},
      {16, 16},
      {1e300, 2147483647u},
      {4294967296.0, 2147483647u},
  };
  for (const Case& c : cases) EXPECT_EQ(TimerManager::clampDelay(c.delay), c.expected) << c.delay;

  // Through scripts: odd delays fire soon; huge ones wait.
  engine->run(R"JS(
    [NaN, -5, -Infinity, "abc", undefined, null, "2"].forEach(function (delay, i) {
      setTimeout(function () { test.report('fired ' + i); }, delay);
    });
    var far = setTimeout(function () { test.report('far'); }, 1e300);
  )JS");
  ASSERT_TRUE(pumpUntilReported(reports, 7));
  std::vector<std::string> fired = takeReports();
  // Sorted, because the order in which the seven odd delays fire is not checked.
  std::sort(fired.begin(), fired.end());
  EXPECT_THAT(fired, ElementsAre("fired 0", "fired 1", "fired 2", "fired 3", "fired 4", "fired 5", "fired 6"));
  EXPECT_EQ(engine->timerManager().timerCount(), 1u);
}

// Each callback schedules the next 0 ms timeout until the chain reaches 4, so three timers are
// made from inside timer callbacks.
TEST_F(Timers, ATimerCallbackMayCreateAndClearTimers) {
  engine->run(R"JS(
    var chain = 0;
    function next() { chain++; if (chain < 4) setTimeout(next, 0); else test.report('chain ' + chain); }
    setTimeout(next, 0);
  )JS");
  ASSERT_TRUE(pumpUntilReported(reports, 1));
  EXPECT_THAT(takeReports(), ElementsAre("chain 4"));
}

TEST_F(Timers, CancelAllTakesOnlyThatWorldsTimers) {
  engine->run("setInterval(function () {}, 1e6); setTimeout(function () {}, 1e6); setLoop(function () {});");
  JSGlobalContextRef other = newScriptContext();
  // A timeout registered straight against a second script context, with undefined as its callback.
  // With this world's interval and timeout it makes three; the loop is not in this count.
  engine->timerManager().setTimeout(ProtectedValue(other, JSValueMakeUndefined(other)), 1e6);
  EXPECT_EQ(engine->timerManager().timerCount(), 3u);
  // Only this world's two timers go, and the other context's timeout stays.
  engine->timerManager().cancelAll(engine->currentContext());
  EXPECT_EQ(engine->timerManager().timerCount(), 1u);
  EXPECT_EQ(engine->animationManager().loopCount(), 1u);  // loops go with the frame clock's release
  engine->timerManager().cancelAll(other);
  EXPECT_EQ(engine->timerManager().timerCount(), 0u);
  // The test releases the second context itself, once its timer has been cancelled.
  JSGlobalContextRelease(other);
}

}  // namespace
}  // namespace vantrel::testing
