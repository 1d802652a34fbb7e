// The application as a user ends it: its window closed through the window manager's request,
// SIGTERM or SIGINT, or the window destroyed by another client. The process ends by itself with
// status 0 whatever the window shows (a UI-only project, a still or moving 2D scene, a 3D scene,
// the example), with what the project stored whole in its store file by then, and without a
// word from the window system; a close or signal that comes while a 2D world steps long lets no
// further frame run. Under the sanitizer build the application is instrumented too,
// so these runs also show that nothing touches the engine or its views after they are gone.

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include "child_process.h"
#include "test_display.h"

#include <nlohmann/json.hpp>

#include <signal.h>
#include <stdlib.h>

#include <cstdlib>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::ChildProcess;
using vantrel::testing::TestDisplay;
using vantrel::testing::WindowPixels;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// A local project's own store: "project_default.json" in the storage folder. The value it holds
// under `key`, read from the whole file as the project's store: nothing when the file is missing,
// is not a complete JSON object of texts, or does not hold the key.
std::optional<std::string> storedValue(const fs::path& storage, const std::string& key) {
  std::ifstream in(storage / "project_default.json", std::ios::binary);
  if (!in) return std::nullopt;
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  const nlohmann::json store = nlohmann::json::parse(text, nullptr, false);
  if (!store.is_object()) return std::nullopt;
  for (const auto& member : store.items())
    if (!member.value().is_string()) return std::nullopt;
  if (!store.contains(key)) return std::nullopt;
  return store.at(key).get<std::string>();
}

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

// Another client of the display destroys the window, as "xdotool windowclose" does.
bool destroyFromAnotherClient(Window window) {
  Display* other = XOpenDisplay(nullptr);
  if (other == nullptr) return false;
  XDestroyWindow(other, window);
  XSync(other, False);
  XCloseDisplay(other);
  return true;
}

enum class End { CloseRequest, Terminate, Interrupt, DestroyedByAnotherClient };

struct Ending {
  const char* name;
  std::vector<std::string> arguments;
  const char* ready;  // the line after which the window is closed
  bool drawn3d;       // and only once its 3D view has rendered
  End end;
};

// The application on a fresh user data folder, ended as `ending` says once it is ready.
void runAndEnd(TestDisplay& display, const Ending& ending) {
  SCOPED_TRACE(ending.name);
  std::string pattern = (fs::temp_directory_path() / "vantrel-end-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path data = pattern;
  ChildProcess app(VANTREL_APP_BINARY, ending.arguments,
                   {"VANTREL_APP_RESOURCES=" VANTREL_BUILT_RESOURCES, "XDG_DATA_HOME=" + data.string(),
                    "VANTREL_FRAME_COUNTS=1"},
                   true);
  ASSERT_TRUE(app.waitForLine(ending.ready, 60s)) << app.transcript();
  if (ending.drawn3d) {
    ASSERT_TRUE(waitFor3dFrames(app)) << app.transcript();
  }
  const std::string stored = app.count("[fixture] stored ") > 0 ? app.after("[fixture] stored ") : "";
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";

  int sent = 0;
  switch (ending.end) {
    case End::CloseRequest: display.requestClose(*window); break;
    case End::Terminate: sent = SIGTERM; break;
    case End::Interrupt: sent = SIGINT; break;
    case End::DestroyedByAnotherClient: ASSERT_TRUE(destroyFromAnotherClient(*window)); break;
  }
  // Bounded only against hanging: how soon it ends is the machine's pace.
  EXPECT_EQ(app.end(sent, 60s), 0) << app.transcript();
  if (!stored.empty()) {
    EXPECT_EQ(storedValue(data / "Vantrel" / "storage", "ending"), stored) << "the store file does not hold it whole";
  }
  for (const std::string& line : app.lines()) {
    EXPECT_EQ(line.find("X Error"), std::string::npos) << line;
    EXPECT_EQ(line.find("ERROR: AddressSanitizer"), std::string::npos) << app.transcript();
  }
  std::error_code ignored;
  fs::remove_all(data, ignored);
}

const char* const kFixtures = VANTREL_APP_TEST_FIXTURES;

TEST(AppEnd, TheProcessEndsAfterItsWindowClosesWithItsStoresWritten) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  const std::string fixtures = kFixtures;
  const Ending endings[] = {
      {"a UI-only project", {fixtures + "/store_and_show.js"}, "[fixture] stored ", false, End::CloseRequest},
      {"a still 2D scene", {fixtures + "/still_2d.js"}, "[fixture] stored ", false, End::CloseRequest},
      {"a moving 2D scene", {fixtures + "/moving_2d.js"}, "[fixture] moving", false, End::CloseRequest},
      {"a 3D scene", {fixtures + "/scene_3d.js"}, "[fixture] stored ", true, End::CloseRequest},
      {"the example", {VANTREL_BUILT_RESOURCES "/examples/showcase/app.js"}, "Vantrel: createEngine took", true,
       End::CloseRequest},
  };
  for (const Ending& ending : endings) runAndEnd(display, ending);
}

TEST(AppEnd, SigtermAndSigintEndItAsAClosedWindowDoes) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  const std::string fixtures = kFixtures;
  const Ending endings[] = {
      {"a moving 2D scene, SIGTERM", {fixtures + "/moving_2d.js"}, "[fixture] moving", false, End::Terminate},
      {"a 3D scene, SIGINT", {fixtures + "/scene_3d.js"}, "[fixture] stored ", true, End::Interrupt},
  };
  for (const Ending& ending : endings) runAndEnd(display, ending);
}

// Without a window manager nothing stops another client from destroying the window. The window
// system then answers the application's next requests on it with errors, which must not end the
// process, and an idle window must still learn that it is gone.
TEST(AppEnd, AWindowDestroyedByAnotherClientIsAClosedWindow) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  const std::string fixtures = kFixtures;
  const Ending endings[] = {
      {"an idle UI-only project", {fixtures + "/store_and_show.js"}, "[fixture] stored ", false,
       End::DestroyedByAnotherClient},
      {"a moving 2D scene", {fixtures + "/moving_2d.js"}, "[fixture] moving", false, End::DestroyedByAnotherClient},
  };
  for (const Ending& ending : endings) runAndEnd(display, ending);
}

// A close or a signal that comes while a frame of a 2D world steps a long time ends the run once
// that frame is over: no further frame runs (and so no further step), and the store holds what
// the last frame stored. The frames print as they begin; the close is sent during a frame, or at
// worst (the output read late) during the next.
TEST(AppEnd, AnEndDuringALongStepRunsNoFurtherFrame) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  const char* const frameLine = "[fixture] frame ";
  const struct {
    const char* name;
    End end;
  } cases[] = {{"the window closed", End::CloseRequest}, {"SIGTERM", End::Terminate}};
  for (const auto& ending : cases) {
    SCOPED_TRACE(ending.name);
    std::string pattern = (fs::temp_directory_path() / "vantrel-end-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    const fs::path data = pattern;
    ChildProcess app(VANTREL_APP_BINARY, {std::string(kFixtures) + "/long_steps_2d.js"},
                     {"VANTREL_APP_RESOURCES=" VANTREL_BUILT_RESOURCES, "XDG_DATA_HOME=" + data.string()}, true);
    ASSERT_TRUE(app.waitForCount(frameLine, 3, 60s)) << app.transcript();
    const std::optional<Window> window = display.windowOf(app.pid());
    ASSERT_TRUE(window) << "no window of the application on the display";
    app.waitForLine("\x01", 20ms);  // what the application printed so far
    const long begun = app.count(frameLine);
    if (ending.end == End::CloseRequest) {
      display.requestClose(*window);
      EXPECT_EQ(app.end(0, 60s), 0) << app.transcript();
    } else {
      EXPECT_EQ(app.end(SIGTERM, 60s), 0) << app.transcript();
    }
    const long frames = app.count(frameLine);
    EXPECT_LE(frames, begun + 1) << app.transcript();
    EXPECT_EQ(storedValue(data / "Vantrel" / "storage", "frames"), std::to_string(frames));
    std::error_code ignored;
    fs::remove_all(data, ignored);
  }
}

// A world that ends with its screen on show takes it along: the third world of a project shows its
// own screen alone, and the first world's close listener never runs.
TEST(AppEnd, AScreenLeftOnShowByAnEndedWorldNeverActsAgain) {
  TestDisplay display;
  ASSERT_TRUE(display.open()) << "needs the test display";
  std::string pattern = (fs::temp_directory_path() / "vantrel-end-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path data = pattern;
  ChildProcess app(VANTREL_APP_BINARY, {std::string(kFixtures) + "/screen_then_restart.js"},
                   {"VANTREL_APP_RESOURCES=" VANTREL_BUILT_RESOURCES, "XDG_DATA_HOME=" + data.string()}, true);
  ASSERT_TRUE(app.waitForLine("[fixture] stored ", 60s)) << app.transcript();
  const std::string stored = app.after("[fixture] stored ");
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";

  // The third world's blue screen, and no red anywhere.
  std::optional<WindowPixels> shown;
  for (const auto deadline = Clock::now() + 20s; Clock::now() < deadline; std::this_thread::sleep_for(50ms)) {
    shown = display.pixels(*window);
    if (shown && shown->near(shown->width / 2, shown->height / 2, 0x0000ff)) break;
  }
  ASSERT_TRUE(shown) << "the window never showed";
  EXPECT_TRUE(shown->near(shown->width / 2, shown->height / 2, 0x0000ff)) << std::hex << shown->at(shown->width / 2, shown->height / 2);
  int red = 0;
  for (uint32_t pixel : shown->rgb) red += pixel == 0xff0000;
  EXPECT_EQ(red, 0);

  display.requestClose(*window);
  EXPECT_EQ(app.end(0, 60s), 0) << app.transcript();
  EXPECT_EQ(app.count("[fixture] the close listener"), 0) << app.transcript();
  EXPECT_EQ(storedValue(data / "Vantrel" / "storage", "ending"), stored);
  std::error_code ignored;
  fs::remove_all(data, ignored);
}

}  // namespace
