// The application in a window on the test display, clicked as a user clicks: XTest pointer
// events on the X display at the buttons the window shows. The launcher's first button opens
// the example project, and the example's first button pushes its next screen.

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include "child_process.h"
#include "test_display.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <utility>

namespace {

using vantrel::testing::ChildProcess;
using vantrel::testing::TestDisplay;
using vantrel::testing::WindowPixels;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

class AppClicks : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "needs the test display";
    ASSERT_TRUE(display.hasXTest()) << "the display has no XTest";
  }

  // The centre of the widest band of rows showing one colour (a button is wider than a round
  // mark of the same colour above it), when there is one of some size.
  std::optional<std::pair<int, int>> findColour(Window window, unsigned rgb) {
    const std::optional<WindowPixels> shown = display.pixels(window);
    if (!shown) return std::nullopt;
    struct Band {
      int top = -1, bottom = -1, left = 1 << 30, right = -1;
    };
    std::optional<Band> best, current;
    auto close = [&] {
      if (current && (!best || current->right - current->left > best->right - best->left)) best = current;
      current.reset();
    };
    for (int y = 0; y < shown->height; ++y) {
      int left = -1, right = -1;
      for (int x = 0; x < shown->width; ++x) {
        if (shown->at(x, y) != rgb) continue;
        if (left < 0) left = x;
        right = x;
      }
      if (left < 0) {
        close();
        continue;
      }
      if (!current) current = Band{y, y, left, right};
      current->bottom = y;
      current->left = std::min(current->left, left);
      current->right = std::max(current->right, right);
    }
    close();
    if (!best || best->right - best->left < 20 || best->bottom - best->top < 10) return std::nullopt;
    return std::make_pair((best->left + best->right) / 2, (best->top + best->bottom) / 2);
  }

  // Waits until the window shows the colour at rest (the same place in two looks 150 ms apart,
  // so a screen sliding in has arrived), then clicks its centre with the pointer.
  bool clickColour(Window window, unsigned rgb) {
    std::pair<int, int> at{-1, -1};
    bool atRest = false;
    for (const auto deadline = Clock::now() + 10s; !atRest && Clock::now() < deadline;) {
      std::this_thread::sleep_for(150ms);
      const std::pair<int, int> now = findColour(window, rgb).value_or(std::make_pair(-1, -1));
      atRest = now.first >= 0 && now == at;
      at = now;
    }
    if (!atRest) return false;
    display.raise(window);
    display.moveTo(window, at.first, at.second);
    std::this_thread::sleep_for(50ms);
    display.press();
    std::this_thread::sleep_for(80ms);
    display.release();
    return true;
  }

  TestDisplay display;
};

constexpr unsigned kFirstButtonBlue = 0x2f6fed;
constexpr unsigned kBackGreen = 0x3b8b4f;

TEST_F(AppClicks, LauncherButtonOpensTheExampleWhoseButtonPushesTheNextScreen) {
  ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
  ASSERT_TRUE(app.waitForLine("[launcher] home screen shown")) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";

  ASSERT_TRUE(clickColour(*window, kFirstButtonBlue)) << "the launcher's button never showed";
  ASSERT_TRUE(app.waitForLine("[example] home screen shown", 10s)) << app.transcript();

  // The example's "Next screen" button has the same blue; its home slides in first.
  std::this_thread::sleep_for(500ms);
  const long changes = app.count("[example] router changed");
  ASSERT_TRUE(clickColour(*window, kFirstButtonBlue)) << "the example's button never showed";
  ASSERT_TRUE(app.waitForCount("[example] router changed", changes + 1, 10s)) << app.transcript();
  std::optional<std::pair<int, int>> back;
  for (const auto deadline = Clock::now() + 5s; !back && Clock::now() < deadline;) {
    std::this_thread::sleep_for(100ms);
    back = findColour(*window, kBackGreen);
  }
  EXPECT_TRUE(back) << "the second screen's Back button is on show";
}

}  // namespace
