// The example project in the application's window, as a user leaves it, drags its scene and
// opens its second screen: a still scene runs no frames and lets the process sleep (its CPU time
// and its main thread's wake-ups read from /proc), a drag turns the cube, and a screen over the
// still scene leaves it asleep. The application reports its frame counts once a second
// (VANTREL_FRAME_COUNTS), which wakes it once a second.

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "child_process.h"
#include "main_thread_wakeups.h"
#include "process_cpu.h"
#include "test_display.h"

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

namespace {

using vantrel::testing::ChildProcess;
using vantrel::testing::cpuSeconds;
using vantrel::testing::mainThreadWakeups;
using vantrel::testing::TestDisplay;
using vantrel::testing::WindowPixels;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned kNextScreenBlue = 0x2f6fed;

struct Counts {
  long presents = -1, updates = -1, renders = -1;
};

// What the process spent over a span of `lines` frame-count lines: CPU seconds and main-thread
// wake-ups per second of wall time, with the counts at both ends.
struct Spent {
  double cpu = 0, wakeups = 0;
  Counts from, to;
};

// The counts of the next "[frames]" line.
Counts nextCounts(ChildProcess& app) {
  Counts counts;
  if (!app.waitForCount("[frames] ", app.count("[frames] ") + 1, 10s)) return counts;
  std::sscanf(app.after("[frames] ").c_str(), "presents %ld updates3d %ld renders3d %ld", &counts.presents,
              &counts.updates, &counts.renders);
  return counts;
}

// The centre of the widest band of rows of one colour (the button, wider than the round mark of
// the same colour above it).
std::optional<std::pair<int, int>> findColour(const WindowPixels& shown, unsigned rgb) {
  int bestTop = -1, bestBottom = -1, bestLeft = 0, bestRight = -1;
  int top = -1, left = 1 << 30, right = -1;
  for (int y = 0; y <= shown.height; ++y) {
    int rowLeft = -1, rowRight = -1;
    for (int x = 0; y < shown.height && x < shown.width; ++x) {
      if (shown.at(x, y) != rgb) continue;
      if (rowLeft < 0) rowLeft = x;
      rowRight = x;
    }
    if (rowLeft >= 0) {
      if (top < 0) top = y;
      left = std::min(left, rowLeft);
      right = std::max(right, rowRight);
      continue;
    }
    if (top >= 0 && right - left > bestRight - bestLeft) {
      bestTop = top, bestBottom = y - 1, bestLeft = left, bestRight = right;
    }
    top = -1, left = 1 << 30, right = -1;
  }
  if (bestTop < 0 || bestRight - bestLeft < 20) return std::nullopt;
  return std::make_pair((bestLeft + bestRight) / 2, (bestTop + bestBottom) / 2);
}

// Pixels that differ between two looks within a rectangle.
long differing(const WindowPixels& a, const WindowPixels& b, int x0, int y0, int x1, int y1) {
  long n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x) n += a.contains(x, y) && b.contains(x, y) && a.at(x, y) != b.at(x, y);
  return n;
}

TEST(ExampleFrames, AStillSceneRendersNothingTurnsWhenDraggedAndStopsRenderingUnderAScreen) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  ASSERT_TRUE(display.hasXTest()) << "the display has no XTest";
  // The application's own resource folder, with its compiled materials: the example has its cube.
  ChildProcess app(VANTREL_APP_BINARY, {VANTREL_APP_RESOURCES_DIR "/examples/showcase/app.js"},
                   {"VANTREL_FRAME_COUNTS=1"});
  ASSERT_TRUE(app.waitForLine("[example] home screen shown")) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application";
  Counts counts;
  for (const auto deadline = Clock::now() + 20s; Clock::now() < deadline && counts.renders <= 0;)
    counts = nextCounts(app);
  ASSERT_GT(counts.renders, 0) << "the scene never rendered\n" << app.transcript();
  nextCounts(app);  // settled

  const auto spend = [&](int lines) {
    Spent spent;
    spent.from = nextCounts(app);
    const double cpuFrom = cpuSeconds(app.pid());
    const long wakeupsFrom = mainThreadWakeups(app.pid());
    const auto start = Clock::now();
    for (int i = 0; i < lines; ++i) spent.to = nextCounts(app);
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    spent.cpu = (cpuSeconds(app.pid()) - cpuFrom) / seconds;
    spent.wakeups = static_cast<double>(mainThreadWakeups(app.pid()) - wakeupsFrom) / seconds;
    return spent;
  };

  // Left alone: no frames run, nothing renders, the process sleeps but for its count lines.
  const Spent idle = spend(5);
  EXPECT_EQ(idle.to.renders, idle.from.renders) << "a still scene rendered";
  EXPECT_LE(idle.to.updates - idle.from.updates, 2) << "the 3D frames go on while nothing moves";
  EXPECT_LT(idle.cpu, 0.05) << "idle, the example used " << idle.cpu << " of a core";
  EXPECT_LT(idle.wakeups, 6) << "idle, the example woke " << idle.wakeups << " times a second";

  // A drag across the cube turns it. The cube sits low in the band, at the window's centre.
  const auto [width, height] = display.size(*window);
  const int cx = width / 2, cy = height * 540 / 640;
  const std::optional<WindowPixels> before = display.pixels(*window);
  ASSERT_TRUE(before);
  display.raise(*window);
  display.moveTo(*window, cx, cy);
  std::this_thread::sleep_for(100ms);
  display.press();
  for (int step = 1; step <= 6; ++step) {
    display.moveTo(*window, cx + step * 20, cy);
    std::this_thread::sleep_for(50ms);
  }
  display.release();
  long changed = 0;
  for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline && changed < 200;) {
    std::this_thread::sleep_for(100ms);
    if (const std::optional<WindowPixels> after = display.pixels(*window))
      changed = differing(*before, *after, cx - 80, cy - 80, cx + 80, cy + 80);
  }
  EXPECT_GE(changed, 200) << "the cube did not turn";

  // The second screen slides over the whole scene: no renders, and the still scene sleeps on.
  std::optional<std::pair<int, int>> button;
  if (const std::optional<WindowPixels> shown = display.pixels(*window)) button = findColour(*shown, kNextScreenBlue);
  ASSERT_TRUE(button) << "no \"Next screen\" button";
  display.moveTo(*window, button->first, button->second);
  std::this_thread::sleep_for(50ms);
  display.press();
  std::this_thread::sleep_for(80ms);
  display.release();
  ASSERT_TRUE(app.waitForLine("[example] router changed", 10s)) << app.transcript();
  nextCounts(app);  // the slide ends
  const Spent covered = spend(4);
  EXPECT_EQ(covered.to.renders, covered.from.renders) << "a covered scene rendered";
  EXPECT_LE(covered.to.updates - covered.from.updates, 2) << "the 3D frames go on under the screen";
  EXPECT_LT(covered.cpu, 0.05) << "covered, the example used " << covered.cpu << " of a core";
  EXPECT_LT(covered.wakeups, 6) << "covered, the example woke " << covered.wakeups << " times a second";

  EXPECT_EQ(app.end(SIGTERM), 0) << app.transcript();
}

}  // namespace
