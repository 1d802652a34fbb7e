// The application's window showing a 3D scene beneath its screen, used as a user uses it: the
// window's own pixels are read from the display, and the pointer is moved, pressed, dragged and
// released there with XTest. The scene's script prints what its touch callbacks receive and moves
// its square with drag tracker 0.

#include <gtest/gtest.h>

// After gtest: Xlib's macros would clash with its names.
#include "child_process.h"
#include "test_display.h"
#include "test_resources.h"

#include <signal.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

namespace {

using vantrel::testing::ChildProcess;
using vantrel::testing::StagedResources;
using vantrel::testing::WindowPixels;
using vantrel::testing::TestDisplay;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

constexpr uint32_t kSky = 0x336699;
constexpr uint32_t kSquareRed = 0xff0000;
constexpr uint32_t kBoxGreen = 0x00ff00;

struct Expected {
  int x, y;
  uint32_t rgb;
  const char* what;
};

class View3DWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "needs the test display";
    ASSERT_TRUE(display.hasXTest()) << "the display has no XTest";
  }

  // Polls the window until every expected colour shows; the last look's misses otherwise.
  std::string waitForPixels(Window window, std::initializer_list<Expected> expected) {
    std::string misses = "never read the window";
    for (const auto deadline = Clock::now() + 15s; Clock::now() < deadline;) {
      if (const std::optional<WindowPixels> shown = display.pixels(window)) {
        misses.clear();
        for (const Expected& e : expected) {
          if (shown->near(e.x, e.y, e.rgb)) continue;
          char line[160];
          std::snprintf(line, sizeof line, "%s at (%d, %d): 0x%06x, expected 0x%06x\n", e.what, e.x, e.y,
                        shown->contains(e.x, e.y) ? shown->at(e.x, e.y) : 0u, e.rgb);
          misses += line;
        }
        if (misses.empty()) return misses;
      }
      std::this_thread::sleep_for(100ms);
    }
    return misses;
  }

  TestDisplay display;
};

TEST_F(View3DWindow, SceneShowsBeneathTheScreenAndAnswersPressDragAndRelease) {
  const StagedResources resources(VIEW3D_WINDOW_FIXTURES "/scene");
  ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" + resources.folder().string()});
  ASSERT_TRUE(app.waitForLine("[scene3d] opened, square ")) << app.transcript();
  const std::string square = app.after("[scene3d] opened, square ");
  ASSERT_NE(square, "0");
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";

  // 960 x 640 points at one pixel each; at depth 1 the view spans 3 x 2 units, so the unit
  // square sits at (320..640, 160..480) and the screen's box covers (0..200, 0..100).
  const std::string shown = waitForPixels(*window, {{480, 320, kSquareRed, "the square's centre"},
                                                    {330, 170, kSquareRed, "the square's top-left corner"},
                                                    {900, 600, kSky, "the sky"},
                                                    {300, 150, kSky, "the sky beside the square"},
                                                    {50, 50, kBoxGreen, "the screen's box over the sky"},
                                                    {199, 99, kBoxGreen, "the box's last pixel"},
                                                    {210, 110, kSky, "the sky past the box"}});
  ASSERT_EQ(shown, "") << app.transcript();

  display.raise(*window);
  // Moving without a press reaches no callback.
  display.moveTo(*window, 480, 320);
  std::this_thread::sleep_for(100ms);
  display.press();
  ASSERT_TRUE(app.waitForLine("[touch] start 0 480 320 entity ", 10s)) << app.transcript();
  EXPECT_EQ(app.after("[touch] start 0 480 320 entity "), square) << "the press picks the square";
  display.moveTo(*window, 560, 360);
  ASSERT_TRUE(app.waitForLine("[touch] move 560 360 80 40", 10s)) << app.transcript();
  display.moveTo(*window, 640, 400);
  ASSERT_TRUE(app.waitForLine("[touch] move 640 400 80 40", 10s)) << app.transcript();
  display.release();
  ASSERT_TRUE(app.waitForLine("[touch] end 640 400 0 0", 10s)) << app.transcript();
  ASSERT_TRUE(app.waitForLine("[touch] release 0 640 400 entity ", 10s)) << app.transcript();
  EXPECT_EQ(app.after("[touch] release 0 640 400 entity "), square) << "the release picks the square where it went";

  // The tracker is gone with the release: moving on reaches nothing.
  display.moveTo(*window, 700, 450);
  std::this_thread::sleep_for(300ms);
  EXPECT_EQ(app.count("[touch] "), 5) << app.transcript();
  EXPECT_EQ(app.count("[touch] start "), 1) << app.transcript();

  // The drag moved the square by (160, 80) points: now at (480..800, 240..560).
  const std::string moved = waitForPixels(*window, {{640, 400, kSquareRed, "the moved square's centre"},
                                                    {790, 550, kSquareRed, "the moved square's bottom-right corner"},
                                                    {330, 170, kSky, "where the square's corner was"},
                                                    {50, 50, kBoxGreen, "the screen's box"}});
  EXPECT_EQ(moved, "") << app.transcript();

  EXPECT_EQ(app.end(SIGTERM), 0) << "SIGTERM ends the application cleanly\n" << app.transcript();
}

}  // namespace
