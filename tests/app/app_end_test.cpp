// The application as a user ends it: its window closed through the window manager's request.
// The process ends soon after, a UI-only project and the example with its 3D scene on show alike,
// and what a project stored is on disk by then.

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include "child_process.h"
#include "test_display.h"

#include <stdlib.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::ChildProcess;
using vantrel::testing::TestDisplay;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Whether some file under `folder` holds `text`.
bool someFileHolds(const fs::path& folder, const std::string& text) {
  std::error_code error;
  for (auto it = fs::recursive_directory_iterator(folder, error); !error && it != fs::recursive_directory_iterator();
       it.increment(error)) {
    if (!it->is_regular_file()) continue;
    std::ifstream in(it->path(), std::ios::binary);
    const std::string content{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    if (content.find(text) != std::string::npos) return true;
  }
  return false;
}

struct Ending {
  const char* name;
  std::vector<std::string> arguments;
  const char* ready;  // the line after which the window is closed
  bool drawn3d;       // and only once its 3D view has rendered
};

// Waits for a line of the window's frame counts that shows a rendered 3D frame.
bool waitFor3dFrames(ChildProcess& app) {
  for (const auto deadline = Clock::now() + 60s; Clock::now() < deadline;) {
    if (!app.waitForLine("[frames] ", 10s)) return false;
    const std::string counts = app.after("[frames] ");
    const size_t at = counts.find("renders3d ");
    if (at != std::string::npos && std::atol(counts.c_str() + at + 10) > 0) return true;
  }
  return false;
}

// The process ends by itself once its window closes, with its stores written, the example's 3D
// engine included. How soon it ends is the machine's pace (a tenth of a second when quiet, several
// times that when loaded), so the wait is bounded only against hanging.
TEST(AppEnd, TheProcessEndsAfterItsWindowClosesWithItsStoresWritten) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  const Ending endings[] = {
      {"a UI-only project", {VANTREL_APP_TEST_FIXTURES "/store_and_show.js"}, "[fixture] stored ", false},
      {"the example", {VANTREL_BUILT_RESOURCES "/examples/showcase/app.js"}, "Vantrel: createEngine took", true},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    std::string pattern = (fs::temp_directory_path() / "vantrel-end-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path data = pattern;
    ChildProcess app(VANTREL_APP_BINARY, ending.arguments,
                     {"VANTREL_APP_RESOURCES=" VANTREL_BUILT_RESOURCES, "XDG_DATA_HOME=" + data.string(),
                      "VANTREL_FRAME_COUNTS=1"});
    ASSERT_TRUE(app.waitForLine(ending.ready, 60s)) << app.transcript();
    if (ending.drawn3d) {
      ASSERT_TRUE(waitFor3dFrames(app)) << app.transcript();
    }
    const std::string stored = app.count("[fixture] stored ") > 0 ? app.after("[fixture] stored ") : "";
    const std::optional<Window> window = display.windowOf(app.pid());
    ASSERT_TRUE(window) << "no window of the application on the display";

    display.requestClose(*window);
    EXPECT_EQ(app.end(0, 20s), 0) << app.transcript();
    if (!stored.empty()) {
      EXPECT_TRUE(someFileHolds(data / "Vantrel" / "storage", stored)) << "the store was not written";
    }
    std::error_code ignored;
    fs::remove_all(data, ignored);
  }
}

}  // namespace
