// The example project in the application's window, as a user leaves it, drags its scene and
// opens its second screen: a still scene renders nothing and costs a small part of a core, a
// drag turns the cube, and a screen over the scene stops its renders while the 3D update goes
// on. The application reports its frame counts once a second (VANTREL_FRAME_COUNTS).

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "child_process.h"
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
using vantrel::testing::TestDisplay;
using vantrel::testing::WindowPixels;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr unsigned kNextScreenBlue = 0x2f6fed;

struct Counts {
  long presents = -1, updates = -1, renders = -1;
};

// The counts of the next "[frames]" line.
Counts nextCounts(ChildProcess& app) {
  Counts counts;
  if (!app.waitForCount("[frames] ", app.count("[frames] ") + 1, 10s)) return counts;
  std::sscanf(app.after("[frames] ").c_str(), "presents %ld updates3d %ld renders3d %ld", &counts.presents,
              &counts.updates, &counts.renders);
  return counts;
}

// CPU seconds the process has used, all threads.
double cpuSeconds(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string all((std::istreambuf_iterator<char>(stat)), std::istreambuf_iterator<char>());
  std::istringstream fields(all.substr(all.rfind(')') + 2));
  std::string field;
  double user = 0, system = 0;
  for (int index = 3; fields >> field; ++index) {
    if (index == 14) user = std::stod(field);
    if (index == 15) {
      system = std::stod(field);
      break;
    }
  }
  return (user + system) / static_cast<double>(sysconf(_SC_CLK_TCK));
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

  // Left alone: the update runs at every tick, nothing renders, the process nearly sleeps.
  const Counts idleFrom = nextCounts(app);
  const double cpuFrom = cpuSeconds(app.pid());
  const auto idleStart = Clock::now();
  Counts idleTo;
  for (int i = 0; i < 10; ++i) idleTo = nextCounts(app);
  const double idleSeconds = std::chrono::duration<double>(Clock::now() - idleStart).count();
  const double cpu = cpuSeconds(app.pid()) - cpuFrom;
  EXPECT_EQ(idleTo.renders, idleFrom.renders) << "a still scene rendered";
  EXPECT_GT(idleTo.updates - idleFrom.updates, 20 * 10) << "the 3D update keeps the clock's rate";
  EXPECT_LT(cpu / idleSeconds, 0.25) << "idle, the example used " << cpu << " s of CPU in " << idleSeconds << " s";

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

  // The second screen slides over the whole scene: no renders, the update goes on.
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
  const Counts coveredFrom = nextCounts(app);
  Counts coveredTo;
  for (int i = 0; i < 3; ++i) coveredTo = nextCounts(app);
  EXPECT_EQ(coveredTo.renders, coveredFrom.renders) << "a covered scene rendered";
  EXPECT_GT(coveredTo.updates - coveredFrom.updates, 20 * 3) << "the 3D update keeps the clock's rate";

  EXPECT_EQ(app.end(SIGTERM), 0) << app.transcript();
}

}  // namespace
