// What an unstyled app looks like in the window: the screen and its text carry no style, so the
// text shows in the default colour (white) on the window's dark backdrop, and can be read.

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

constexpr uint32_t kBackdrop = 0x1e2026;

int brightPixels(const WindowPixels& shown) {
  int count = 0;
  for (uint32_t rgb : shown.rgb) {
    const int r = (rgb >> 16) & 0xff, g = (rgb >> 8) & 0xff, b = rgb & 0xff;
    count += r > 200 && g > 200 && b > 200;
  }
  return count;
}

class Backdrop : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(display.open()) << "needs the test display";
    std::string pattern = (fs::temp_directory_path() / "vantrel-backdrop-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder, error);
  }

  // Runs the project in the window until its text shows (bright pixels), or 15 s pass; what the
  // window showed last.
  WindowPixels show(const std::string& project) {
    ChildProcess app(VANTREL_APP_BINARY, {project}, {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
    WindowPixels last;
    const auto window = display.windowOf(app.pid(), 15s);
    EXPECT_TRUE(window.has_value()) << app.transcript();
    if (!window) return last;
    for (const auto deadline = std::chrono::steady_clock::now() + 15s; std::chrono::steady_clock::now() < deadline;) {
      if (auto shown = display.pixels(*window)) {
        last = *shown;
        if (brightPixels(last) > 20 && last.near(last.width - 3, last.height - 3, kBackdrop)) break;
      }
      std::this_thread::sleep_for(100ms);
    }
    app.end(SIGTERM);
    return last;
  }

  TestDisplay display;
  fs::path folder;
};

TEST_F(Backdrop, UnstyledTextOnAnUnstyledScreenCanBeRead) {
  const fs::path project = folder / "plain.js";
  std::ofstream(project) << "_creatorUI.openScreen({type: 'screen', children: [{type: 'text', _text: 'Readable'}]});\n";
  const WindowPixels shown = show(project.string());
  ASSERT_GT(shown.width, 0);
  // Where nothing paints, the backdrop; the text's own pixels differ from it.
  EXPECT_TRUE(shown.near(shown.width - 3, shown.height - 3, kBackdrop)) << std::hex << shown.at(shown.width - 3, shown.height - 3);
  EXPECT_GT(brightPixels(shown), 20);
}

TEST_F(Backdrop, TheHelloExampleShowsItsText) {
  const WindowPixels shown = show(std::string(VANTREL_SOURCE_RESOURCES) + "/examples/hello.js");
  ASSERT_GT(shown.width, 0);
  EXPECT_TRUE(shown.near(2, 2, kBackdrop)) << std::hex << shown.at(2, 2);
  EXPECT_TRUE(shown.near(shown.width - 3, shown.height - 3, kBackdrop)) << std::hex << shown.at(shown.width - 3, shown.height - 3);
  EXPECT_GT(brightPixels(shown), 100);
}

}  // namespace
