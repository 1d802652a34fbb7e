// A widget shown before any screen, in the application's window: laid out and drawn as one shown
// after a screen, by the window's pixels.

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include "child_process.h"
#include "test_display.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::ChildProcess;
using vantrel::testing::TestDisplay;
using vantrel::testing::WindowPixels;
using namespace std::chrono_literals;

constexpr uint32_t kRed = 0xff0000;
constexpr uint32_t kBlue = 0x0000ff;

TEST(WidgetFirst, AWidgetShownBeforeAnyScreenIsDrawn) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  std::string pattern = (fs::temp_directory_path() / "vantrel-widget-first-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path project = folder / "widget_first.js";
  // A red widget over the whole window holding a blue box of 100 by 50 at (200, 100).
  std::ofstream(project) << "_creatorUI.showWidget({type: 'widget', _style: {backgroundColor: '#ff0000', "
                            "width: '100%', height: '100%'}, children: [{type: 'view', _style: {backgroundColor: "
                            "'#0000ff', width: 100, height: 50, marginLeft: 200, marginTop: 100}}]});\n";

  ChildProcess app(VANTREL_APP_BINARY, {project.string()}, {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
  const auto window = display.windowOf(app.pid(), 15s);
  ASSERT_TRUE(window.has_value()) << app.transcript();
  WindowPixels last;
  bool drawn = false;
  const auto deadline = std::chrono::steady_clock::now() + 15s;
  while (!drawn && std::chrono::steady_clock::now() < deadline) {
    if (auto shown = display.pixels(*window)) {
      last = *shown;
      drawn = last.near(last.width - 3, last.height - 3, kRed) && last.near(250, 125, kBlue);
    }
    if (!drawn) std::this_thread::sleep_for(100ms);
  }
  app.end(SIGTERM);
  ASSERT_GT(last.width, 0);
  EXPECT_TRUE(last.near(last.width - 3, last.height - 3, kRed)) << std::hex << last.at(last.width - 3, last.height - 3);
  EXPECT_TRUE(last.near(250, 125, kBlue)) << std::hex << last.at(250, 125);
  EXPECT_TRUE(last.near(150, 125, kRed)) << std::hex << last.at(150, 125);
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
