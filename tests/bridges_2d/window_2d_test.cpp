// The application's window on the test display with a 2D scene beneath a screen: the pixels the
// window shows, before and after a resize, and a frame loop's rate while the 2D view owns the frame clock and after the
// scene closes and the display link takes over again.

#include "child_process.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <optional>
#include <string>
#include <thread>

// After gtest: Xlib's macros would clash with its names.
#include "test_display.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// kBackdrop: the application window's colour where nothing paints.
constexpr unsigned long kRed = 0xff0000, kGreen = 0x00ff00, kBlue = 0x0000ff, kBackdrop = 0x1e2026;

nlohmann::json stage(const ChildProcess& app, const std::string& name) {
  return nlohmann::json::parse(app.after("[fixture] " + name + " "), nullptr, false);
}

class Window2D : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
    std::string pattern = (fs::temp_directory_path() / "vantrel-2d-window-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void useFixture(const std::string& name) {
    fs::copy_file(std::string(FIXTURES_2D_DIR) + "/" + name, folder / "initial.js");
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  fs::path folder;
};

TEST_F(Window2D, ShowsTheSceneBeneathTheScreenAndKeepsTheLoopsRate) {
  useFixture("scene_2d_window.js");
  ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" + folder.string()});
  ASSERT_TRUE(app.waitForLine("[fixture] shown")) << "the application did not show the scene";
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application";
  // The RGB of a window pixel as the X server shows it, or none.
  const auto at = [&](int x, int y) -> std::optional<unsigned long> {
    const std::optional<WindowPixels> shown = display.pixels(*window);
    if (!shown || !shown->contains(x, y)) return std::nullopt;
    return shown->at(x, y);
  };
  const auto [width, height] = display.size(*window);
  ASSERT_GT(width, 300);
  ASSERT_GT(height, 300);
  const int cx = width / 2, cy = height / 2;
  // The square is 100 points wide at the view's centre, the box 200 x 100 at the top left.
  struct Probe {
    int x, y;
    unsigned long rgb;
    const char* what;
  };
  const Probe shown[] = {
      {50, 50, kGreen, "the screen's box over the scene"},
      {cx, cy, kRed, "the square at the centre"},
      {cx - 45, cy + 45, kRed, "inside the square's corner"},
      {cx - 60, cy, kBlue, "the scene's colour left of the square"},
      {width - 20, height - 20, kBlue, "the scene's colour at the far corner"},
  };
  for (const Probe& p : shown) EXPECT_EQ(at(p.x, p.y), p.rgb) << p.what;

  // A resize: the 2D view follows the window, its viewport the new size in pixels.
  display.resize(*window, 700, 400);
  for (int i = 0; i < 40 && display.size(*window) != std::make_pair(700, 400); ++i) std::this_thread::sleep_for(50ms);
  ASSERT_EQ(display.size(*window), std::make_pair(700, 400));
  const Probe resized[] = {
      {50, 50, kGreen, "the box after the resize"},
      {350, 200, kRed, "the square at the new centre"},
      {350 - 45, 200 - 45, kRed, "the square keeps its size in points"},
      {350 - 60, 200, kBlue, "the scene left of the square"},
      {690, 390, kBlue, "the scene at the new far corner"},
  };
  // The redraw at the new size lands a frame or more after the resize; wait for it, not a fixed
  // time (the scene stays up for seconds after "shown").
  const auto allResized = [&] {
    for (const Probe& p : resized)
      if (at(p.x, p.y) != p.rgb) return false;
    return true;
  };
  for (int i = 0; i < 60 && !allResized(); ++i) std::this_thread::sleep_for(50ms);
  for (const Probe& p : resized) EXPECT_EQ(at(p.x, p.y), p.rgb) << p.what;

  ASSERT_TRUE(app.waitForLine("[fixture] closed", 30s)) << "the application did not get through the close";
  // Gone with its scene: the screen over the window's backdrop.
  EXPECT_EQ(at(50, 50), kGreen);
  EXPECT_EQ(at(350, 200), kBackdrop);

  // While the view owns the clock its draws tick the loops, once a frame (not also the display
  // link's); after it leaves, the display link does. 60 a second, less on a busy machine.
  const nlohmann::json owned = stage(app, "owned");
  const nlohmann::json after = stage(app, "after");
  ASSERT_TRUE(owned.is_object() && after.is_object()) << app.after("[fixture] owned ");
  const double ownedLoops = owned["loops"].get<double>();
  EXPECT_GT(ownedLoops, 15) << owned.dump();
  EXPECT_LT(ownedLoops, 70) << owned.dump();
  EXPECT_NEAR(owned["updates"].get<double>(), ownedLoops, ownedLoops * 0.1 + 1) << "one loop tick per 2D frame";
  const double afterLoops = after["loops"].get<double>();
  EXPECT_GT(afterLoops, 15) << after.dump();
  EXPECT_LT(afterLoops, 70) << after.dump();
  EXPECT_EQ(after["updates"].get<double>(), 0) << "no 2D frames after the close";
  EXPECT_EQ(app.end(SIGTERM), 0);
}

// The window's ticks draw the frames in which script closes the scene: each close takes
// effect after its frame, and the application goes on to open and close the scene again.
TEST_F(Window2D, ClosingTheSceneInsideTheViewsOwnFrames) {
  useFixture("close_in_frame_2d_window.js");
  ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" + folder.string()});
  ASSERT_TRUE(app.waitForLine("[fixture] done", 30s)) << app.transcript();
  for (const char* how : {"update", "loop", "physics event", "animation event"})
    EXPECT_EQ(app.count(std::string("[fixture] closed ") + how), 1) << how << "\n" << app.transcript();
  EXPECT_EQ(app.end(SIGTERM), 0);
}

}  // namespace
}  // namespace vantrel::testing
