// The frame clock: loop dt, animation progress, pause and resume, per-world cancel, display link.

#include "engine_test_world.h"

#include "engine/exception_handler.h"
#include "engine/timer_manager.h"

#include <gmock/gmock.h>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;

using FrameClock = EngineTestWorld;

// The first loop tick reports dt 0 even though 0.5 s passed since setLoop; the second reports
// 0.25, measured from that first tick.
TEST_F(FrameClock, LoopDtStartsAtZeroAndMeasuresFromThePreviousLoopTick) {
  engine->run("setLoop(function (dt) { test.report('a ' + dt); });");
  tick(0.5);
  tick(0.25);
  // The extra 'ignored' argument changes nothing. The new loop's first dt is 0.125, taken from the
  // previous loop tick rather than starting at 0.
  eval("setLoop(function (dt) { test.report('b ' + dt); }, 'ignored');");
  tick(0.125);
  EXPECT_THAT(takeReports(), ElementsAre("a 0", "a 0.25", "a 0.125", "b 0.125"));
}

// Traced: tick 1 runs first and adds second, which is not called yet. Tick 2 runs first, which
// clears both, yet second still reports. Tick 3 runs nothing.
TEST_F(FrameClock, LoopsAddedOrClearedByACallbackCountFromTheNextTick) {
  engine->run(R"JS(
    var second = 0;
    var first = setLoop(function () {
      test.report('first');
      if (!second) second = setLoop(function () { test.report('second'); });
      else { clearLoop(second); clearLoop(first); }
    });
  )JS");
  tick(0.1);
  tick(0.1);
  tick(0.1);
  EXPECT_THAT(takeReports(), ElementsAre("first", "first", "second"));
  // Both clears from tick 2 have taken effect once that tick ends.
  EXPECT_EQ(engine->animationManager().loopCount(), 0u);
}

// Progress is elapsed time over duration from the moment animate is called. 0, 0.4 and 0.9 s give
// 0.000, 0.400 and 0.900. At 1.2 s it is clamped to 1.000 and the animation is removed, so the
// fifth tick calls nothing. The leading "1" is the returned id.
TEST_F(FrameClock, AnimationRunsFromZeroToExactlyOneAndIsThenGone) {
  engine->run("var id = _creatorUtils.animate(function (p) { test.report(p.toFixed(3)); }, 1000); test.report(id);");
  tick(0);
  tick(0.4);
  tick(0.5);
  tick(0.3);
  tick(0.3);
  EXPECT_THAT(takeReports(), ElementsAre("1", "0.000", "0.400", "0.900", "1.000"));
  EXPECT_EQ(engine->animationManager().animationCount(), 0u);
}

// setTimeout, setInterval and setLoop share one id sequence (1, 2, 3, then 4). The two animations
// start their own sequence at 1.
TEST_F(FrameClock, AnimationIdsCountSeparatelyFromTimerIds) {
  engine->run(R"JS(
    test.report([setTimeout(function () {}, 100000), setInterval(function () {}, 100000), setLoop(function () {}),
                 _creatorUtils.animate(function () {}, 10), _creatorUtils.animate(function () {}, 10),
                 setTimeout(function () {}, 100000)].join(' '));
  )JS");
  EXPECT_THAT(takeReports(), ElementsAre("1 2 3 1 2 4"));
}

// Traced: 0.4 s runs before the pause, the 5 s tick passes while paused, and 0.1 s more gives 0.5,
// hence "0.50". The doubled pause and resume calls act once.
TEST_F(FrameClock, PauseFreezesProgressAndResumeContinuesFromThere) {
  engine->run(R"JS(
    var id = _creatorUtils.animate(function (p) { test.report(p.toFixed(2)); }, 1000);
  )JS");
  media.now += 0.4;
  // The second pause on an already paused id has no further effect.
  eval("_creatorUtils.pauseAnimation(id); _creatorUtils.pauseAnimation(id);");
  tick(5);  // paused: no call
  // The second resume is likewise a no-op, so the 5 s tick stays excluded.
  eval("_creatorUtils.resumeAnimation(id); _creatorUtils.resumeAnimation(id);");
  tick(0.1);
  media.now += 3;  // past the end while running, then paused: the full duration is kept
  eval("_creatorUtils.pauseAnimation(id);");
  tick(1);
  eval("_creatorUtils.resumeAnimation(id);");
  // The first tick after resuming reports the stored full progress, 1.00, and then ends the
  // animation.
  tick(0);
  EXPECT_THAT(takeReports(), ElementsAre("0.50", "1.00"));
  EXPECT_EQ(engine->animationManager().animationCount(), 0u);
}

// All four cases use ticks of 0.5 s. Durations 0, NaN and 500 reach progress 1 on the first tick
// and end. For -1000 the progress is 0.5 / -1 = -0.5, then -1, then -1.5; it never reaches 1, so
// the animation stays.
TEST_F(FrameClock, DurationEdgeCases) {
  struct Case {
    const char* duration;
    std::vector<std::string> reports;  // over three ticks of 0.5 s
    size_t left;
  };
  const Case cases[] = {
      {"0", {"1"}, 0},
      {"NaN", {"1"}, 0},
      {"-1000", {"-0.5", "-1", "-1.5"}, 1},
      {"500", {"1"}, 0},
  };
  for (const Case& c : cases) {
    // This clears whatever the previous case left, such as the -1000 animation that never ends.
    // The following takeReports drops its stale reports.
    engine->animationManager().cancelAll(engine->currentContext());
    takeReports();
    eval(std::string("_creatorUtils.animate(function (p) { test.report(p); }, ") + c.duration + ");");
    tick(0.5);
    tick(0.5);
    tick(0.5);
    EXPECT_EQ(takeReports(), c.reports) << c.duration;
    EXPECT_EQ(engine->animationManager().animationCount(), c.left) << c.duration;
  }
}

// Each bad id is passed to stop, pause and resume and leaves the real animation untouched. After
// stopAnimation the second tick produces no final call with progress 1.
TEST_F(FrameClock, StopAnimationEndsWithoutAFinalCallAndUnknownIdsDoNothing) {
  engine->run(R"JS(
    var id = _creatorUtils.animate(function (p) { test.report('p'); }, 1000);
    [-1, 0, 99, NaN, 1.5, "x", Infinity].forEach(function (bad) {
      _creatorUtils.stopAnimation(bad); _creatorUtils.pauseAnimation(bad); _creatorUtils.resumeAnimation(bad);
    });
  )JS");
  tick(0.1);
  eval("_creatorUtils.stopAnimation(id);");
  tick(0.1);
  EXPECT_THAT(takeReports(), ElementsAre("p"));
}

TEST_F(FrameClock, WorldSwapCancelsTheOldWorldsLoopsAndAnimations) {
  engine->run(R"JS(
    setLoop(function (dt) { test.report('old ' + dt.toFixed(2)); });
    _creatorUtils.animate(function () { test.report('old animation'); }, 100000);
  )JS");
  tick(0.1);
  tick(0.2);
  // The new world's loop, set during its evaluation, survives the release and measures its first
  // tick from the old world's last loop tick.
  eval(openProjectCall("setLoop(function (dt) { test.report('new ' + dt.toFixed(2)); });"));
  // This runs the queued world swap and the release of the old world before the next tick.
  pump();
  tick(0.3);
  // The old world's loop and animation each ran twice and never after the swap.
  EXPECT_THAT(takeReports(), ElementsAre("old 0.00", "old animation", "old 0.20", "old animation", "new 0.30"));

  // A release that leaves no loop starts the next loop at 0.
  eval(openProjectCall("test.report('empty');"));
  pump();
  // With no loop left after the release, the stored time of the last loop tick is reset to 0.
  EXPECT_EQ(engine->animationManager().lastTime(), 0);
  eval("setLoop(function (dt) { test.report('again ' + dt); });");
  // Because lastTime is 0, the 4 s that pass still give the first dt of 0.
  tick(4);
  EXPECT_THAT(takeReports(), ElementsAre("empty", "again 0"));
}

// One failing callback does not stop the others in the same tick. The expected errors hold a
// single TypeError, naming undefined, and the loop given 42 adds no entry. The zero-duration
// animation still reports 1 after the throwing animation.
TEST_F(FrameClock, ScriptErrorsInCallbacksGoToTheWorldsHandlerAndTheTickGoesOn) {
  std::vector<std::string> errors;
  // Errors are routed to the handler of the world that owns the callbacks.
  setExceptionHandler(engine->currentContext(), [&errors](JSContextRef context, JSValueRef exception) {
    errors.push_back(toText(context, exception));
  });
  eval(R"JS(
    setLoop(function () { throw new Error('loop'); });
    setLoop(function () { test.report('second loop'); });
    setLoop(undefined);
    setLoop(42);
    _creatorUtils.animate(function () { throw new Error('animation'); }, 1000);
    _creatorUtils.animate(function (p) { test.report('animation ' + p); }, 0);
  )JS");
  tick(0.1);
  EXPECT_THAT(errors, ElementsAre("Error: loop", "TypeError: undefined is not a function", "Error: animation"));
  EXPECT_THAT(takeReports(), ElementsAre("second loop", "animation 1"));
  // The handler captures the local vector by reference, so the default handler is put back before
  // the vector goes out of scope.
  setExceptionHandler(engine->currentContext(), defaultExeptionHandler);
}

// A real engine is used here instead of the fake media clock, so ticks come from the platform's
// display link.
TEST_F(FrameClock, SceneViewsTakeTheClockAndGiveItBack) {
  VantrelEngine real;
  AnimationManager& clock = real.animationManager();
  ASSERT_TRUE(clock.hasDisplayLink());
  int calls = 0;
  real.registerCallback("test.count", [&calls](JSContextRef, std::span<const JSValueRef>) {
    ++calls;
    return NativeResult{};
  });
  real.run("setLoop(function () { test.count(); });");
  // The display link drives the loop on its own.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return calls >= 2; }, std::chrono::seconds(5)));

  clock.stopDisplayLink();  // a scene view entered the window
  EXPECT_FALSE(clock.hasDisplayLink());
  EXPECT_TRUE(clock.useCustomUpdater());
  calls = 0;
  // This pumps for 60 ms with a predicate that never holds. Without the link, no loop call may
  // happen on its own.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(60));
  EXPECT_EQ(calls, 0);
  clock.tick();  // the view's draw
  EXPECT_EQ(calls, 1);

  clock.startDisplayLink();  // the view left
  clock.startDisplayLink();  // only one link at a time
  EXPECT_TRUE(clock.hasDisplayLink());
  EXPECT_FALSE(clock.useCustomUpdater());
  // The restarted link drives the loop again without manual ticks.
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return calls >= 3; }, std::chrono::seconds(5)));
}

// The display link wakes the process only while a loop or a running animation needs ticks;
// loops still get every tick while they exist.
TEST_F(FrameClock, TheDisplayLinkSleepsWhileNothingNeedsTicks) {
  VantrelEngine real;
  AnimationManager& clock = real.animationManager();
  // This pumps until the link stops ticking, for at most 5 s. It returns whether the link went
  // idle in that time.
  auto idle = [&] { return platform::pumpMainLoopUntil([&] { return !clock.displayLinkTicking(); }, std::chrono::seconds(5)); };
  ASSERT_TRUE(idle()) << "a fresh engine keeps ticking";
  EXPECT_TRUE(clock.hasDisplayLink());

  int calls = 0;
  real.registerCallback("test.count", [&calls](JSContextRef, std::span<const JSValueRef>) {
    ++calls;
    return NativeResult{};
  });
  real.run("var loop = setLoop(function () { test.count(); });");
  // The link starts ticking as soon as the loop is set, with no pumping in between.
  EXPECT_TRUE(clock.displayLinkTicking());
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return calls >= 3; }, std::chrono::seconds(5)));
  real.run("clearLoop(loop);");
  ASSERT_TRUE(idle()) << "no loop left, yet the link ticks";
  const int before = calls;
  // While the link is idle, 60 ms of pumping must not call anything.
  platform::pumpMainLoopUntil([] { return false; }, std::chrono::milliseconds(60));
  EXPECT_EQ(calls, before);

  real.run("var a = _creatorUtils.animate(function (p) { test.count(); }, 40);");
  EXPECT_TRUE(clock.displayLinkTicking());
  // The 40 ms animation runs to its end, is removed, and lets the link go idle again.
  ASSERT_TRUE(idle()) << "the finished animation keeps the link ticking";
  EXPECT_EQ(clock.animationCount(), 0u);

  real.run("var b = _creatorUtils.animate(function (p) { test.count(); }, 100000); _creatorUtils.pauseAnimation(b);");
  // A paused animation still exists but does not need ticks.
  ASSERT_TRUE(idle()) << "a paused animation keeps the link ticking";
  calls = 0;
  real.run("_creatorUtils.resumeAnimation(b);");
  // Resuming makes the link tick again at once.
  EXPECT_TRUE(clock.displayLinkTicking());
  EXPECT_TRUE(platform::pumpMainLoopUntil([&] { return calls >= 2; }, std::chrono::seconds(5)));
}

}  // namespace
}  // namespace vantrel::testing
