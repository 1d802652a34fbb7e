// Picks in the application's window, as a user makes them: the pointer is pressed and released
// over a 3D scene with XTest, and the touch callbacks receive the entity under it.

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
using vantrel::testing::TestDisplay;
using vantrel::testing::WindowPixels;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

TEST(PickWindow, PressesAndReleasesAnswerTheEntityUnderThePointer) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  ASSERT_TRUE(display.hasXTest()) << "the display has no XTest";
  const StagedResources resources(PICK3D_FIXTURES "/window");
  ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" + resources.folder().string()});
  ASSERT_TRUE(app.waitForLine("[scene3d] opened")) << app.transcript();
  const std::string ids = app.after("[scene3d] opened ");
  std::string red, blue;
  {
    char redText[16] = {}, blueText[16] = {};
    ASSERT_EQ(std::sscanf(ids.c_str(), "red %15s blue %15s", redText, blueText), 2) << ids;
    red = redText;
    blue = blueText;
  }
  ASSERT_NE(red, "0");
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";

  // 960 x 640 points at one pixel each; at depth 1 a unit is 320 points: the red square spans
  // (240..400, 240..400), the blue one (560..720, 240..400).
  bool shown = false;
  for (const auto deadline = Clock::now() + 15s; !shown && Clock::now() < deadline;) {
    if (const std::optional<WindowPixels> pixels = display.pixels(*window)) {
      shown = pixels->near(320, 320, 0xff0000) && pixels->near(640, 320, 0x0000ff) && pixels->near(480, 320, 0x336699);
    }
    if (!shown) std::this_thread::sleep_for(100ms);
  }
  ASSERT_TRUE(shown) << "the squares never showed\n" << app.transcript();

  display.raise(*window);
  display.moveTo(*window, 320, 320);
  std::this_thread::sleep_for(100ms);
  display.press();
  ASSERT_TRUE(app.waitForLine("[touch] start 0 320 320 entity ", 10s)) << app.transcript();
  EXPECT_EQ(app.after("[touch] start 0 320 320 entity "), red) << app.transcript();
  display.moveTo(*window, 640, 320);
  std::this_thread::sleep_for(100ms);
  display.release();
  ASSERT_TRUE(app.waitForLine("[touch] release 0 640 320 entity ", 10s)) << app.transcript();
  EXPECT_EQ(app.after("[touch] release 0 640 320 entity "), blue) << app.transcript();

  display.moveTo(*window, 480, 320);
  std::this_thread::sleep_for(100ms);
  display.press();
  ASSERT_TRUE(app.waitForLine("[touch] start 0 480 320 entity ", 10s)) << app.transcript();
  EXPECT_EQ(app.after("[touch] start 0 480 320 entity "), "0") << "the sky between the squares";
  display.release();
  ASSERT_TRUE(app.waitForLine("[touch] release 0 480 320 entity ", 10s)) << app.transcript();

  EXPECT_EQ(app.end(SIGTERM), 0) << app.transcript();
}

}  // namespace
