// The application in a window on the test display, clicked as a user clicks: XTest pointer
// and key events on the X display at the buttons the window shows. The launcher's first button
// opens the example project, and the example's first button pushes its next screen; a double
// click on the launcher's button leaves the example open; projects named on the command line
// quit back to the launcher's home screen, with nothing of theirs left over it; clicks and keys made
// while a project starts are not delivered to it; a back-out click or a close made while the
// example's 3D scene starts takes effect.

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include "child_process.h"
#include "test_display.h"

#include <X11/keysym.h>

#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

namespace {

using vantrel::testing::ChildProcess;
using vantrel::testing::TestDisplay;
using vantrel::testing::WindowPixels;
using Clock = std::chrono::steady_clock;
using namespace std::chrono_literals;

// Past the window system's double-click time (SDL's default, 500 ms), with room to spare.
constexpr auto kPastDoubleClick = 700ms;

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

  // Where the window shows the colour at rest (the same place in two looks 150 ms apart, so a
  // screen sliding in has arrived), waiting up to ten seconds for it.
  std::optional<std::pair<int, int>> colourAtRest(Window window, unsigned rgb) {
    std::pair<int, int> at{-1, -1};
    for (const auto deadline = Clock::now() + 10s; Clock::now() < deadline;) {
      std::this_thread::sleep_for(150ms);
      const std::pair<int, int> now = findColour(window, rgb).value_or(std::make_pair(-1, -1));
      if (now.first >= 0 && now == at) return at;
      at = now;
    }
    return std::nullopt;
  }

  // Waits until the window shows the colour at rest, then moves the pointer to its centre.
  bool pointAt(Window window, unsigned rgb) {
    const std::optional<std::pair<int, int>> at = colourAtRest(window, rgb);
    if (!at) return false;
    display.raise(window);
    display.moveTo(window, at->first, at->second);
    return true;
  }

  // Waits until the window shows the colour at rest, then clicks its centre with the pointer.
  bool clickColour(Window window, unsigned rgb) {
    if (!pointAt(window, rgb)) return false;
    std::this_thread::sleep_for(50ms);
    click();
    return true;
  }

  void click() {
    display.press();
    std::this_thread::sleep_for(80ms);
    display.release();
  }

  // A click as short as people make them, so that the next may follow 80 ms after it began.
  static constexpr std::chrono::milliseconds kQuickClickHold{30};
  void quickClick() {
    display.press();
    std::this_thread::sleep_for(kQuickClickHold);
    display.release();
  }

  // Reads the application's output for a while, for lines that must not come.
  static void readOn(ChildProcess& app, std::chrono::milliseconds time) { app.waitForLine("\x01", time); }

  TestDisplay display;
};

constexpr unsigned kFirstButtonBlue = 0x2f6fed;
constexpr unsigned kBackGreen = 0x3b8b4f;
constexpr unsigned kToTheLauncherGrey = 0x8a8f9c;
constexpr unsigned kFixtureRed = 0xc0392b;
constexpr unsigned kFixtureDark = 0x2c3e50;

std::string fixture(const char* name) { return std::string(VANTREL_APP_TEST_FIXTURES) + "/" + name; }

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

// The application's resources, with an example that takes a second to start (as on a slow
// machine), so that the second click of a double click surely comes while it starts.
class SlowExampleResources {
 public:
  SlowExampleResources() {
    std::string pattern = (std::filesystem::temp_directory_path() / "vantrel-clicks-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) return;
    folder_ = pattern;
    std::filesystem::copy(VANTREL_SOURCE_RESOURCES, folder_, std::filesystem::copy_options::recursive);
    const std::filesystem::path example = folder_ / "examples" / "showcase" / "app.js";
    std::ifstream in(example);
    const std::string source{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    in.close();
    std::ofstream(example, std::ios::trunc) << "(function () { var until = Date.now() + 1000; "
                                               "while (Date.now() < until) {} })();\n"
                                            << source;
  }
  ~SlowExampleResources() {
    std::error_code ignored;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, ignored);
  }
  SlowExampleResources(const SlowExampleResources&) = delete;
  SlowExampleResources& operator=(const SlowExampleResources&) = delete;

  const std::filesystem::path& folder() const { return folder_; }

 private:
  std::filesystem::path folder_;
};

TEST_F(AppClicks, ADoubleClickOnTheLauncherButtonLeavesTheExampleOpen) {
  const SlowExampleResources resources;
  ASSERT_FALSE(resources.folder().empty());
  ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" + resources.folder().string()});
  ASSERT_TRUE(app.waitForLine("[launcher] home screen shown")) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";
  ASSERT_TRUE(pointAt(*window, kFirstButtonBlue)) << "the launcher's button never showed";

  // The second click of the pair comes while the example is starting; where it lands, the
  // example shows its "Back to the launcher" button.
  click();
  ASSERT_TRUE(app.waitForLine("[launcher] opening the example project", 5s)) << app.transcript();
  click();
  ASSERT_TRUE(app.waitForLine("[example] home screen shown", 10s)) << app.transcript();
  readOn(app, 1500ms);
  EXPECT_EQ(app.count("[launcher] home screen shown"), 1) << app.transcript();
  EXPECT_EQ(app.count("[launcher] opening the example project"), 1) << app.transcript();
  EXPECT_TRUE(colourAtRest(*window, kToTheLauncherGrey)) << "the example is on show";
}

// A double click on the launcher's button at any pace people click: the second click continues
// a click sequence begun on the launcher, so neither it nor its release reaches the example,
// whether it comes before the example is on show, while it starts its 3D scene or after.
// Whether the example kept it is read through a later click on the example's own button: the
// window handles clicks in order.
TEST_F(AppClicks, ADoubleClickAtAnyUsualPaceLeavesTheExampleOpen) {
  for (int round = 1; round <= 3; ++round) {
    for (const auto gap : {80ms, 150ms, 250ms, 400ms}) {
      SCOPED_TRACE("round " + std::to_string(round) + ", " + std::to_string(gap.count()) + " ms between the presses");
      ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
      ASSERT_TRUE(app.waitForLine("[launcher] home screen shown")) << app.transcript();
      const std::optional<Window> window = display.windowOf(app.pid());
      ASSERT_TRUE(window) << "no window of the application on the display";
      const std::optional<std::pair<int, int>> launcherButton = colourAtRest(*window, kFirstButtonBlue);
      ASSERT_TRUE(launcherButton) << "the launcher's button never showed";
      display.raise(*window);
      display.moveTo(*window, launcherButton->first, launcherButton->second);

      quickClick();
      std::this_thread::sleep_for(gap - kQuickClickHold);
      quickClick();
      ASSERT_TRUE(app.waitForLine("[example] home screen shown", 20s)) << app.transcript();

      // The example's "Next screen" button has the launcher's blue, elsewhere.
      std::optional<std::pair<int, int>> next;
      for (const auto deadline = Clock::now() + 30s; !next && Clock::now() < deadline;) {
        if (app.count("[launcher] home screen shown") > 1) break;
        next = colourAtRest(*window, kFirstButtonBlue);
        if (next && std::abs(next->second - launcherButton->second) < 10) next.reset();
        readOn(app, 50ms);
      }
      ASSERT_TRUE(next) << "the example's button never showed\n" << app.transcript();
      const auto [nextX, nextY] = *next;
      const long changes = app.count("[example] router changed");
      display.moveTo(*window, nextX, nextY);
      click();
      for (const auto deadline = Clock::now() + 30s; Clock::now() < deadline;) {
        if (app.count("[example] router changed") > changes || app.count("[launcher] home screen shown") > 1) break;
        readOn(app, 50ms);
      }
      EXPECT_EQ(app.count("[example] router changed"), changes + 1) << app.transcript();
      EXPECT_EQ(app.count("[launcher] home screen shown"), 1) << app.transcript();
      EXPECT_EQ(app.count("[launcher] opening the example project"), 1) << app.transcript();
      if (HasFailure()) return;
    }
  }
}

// The example is left with its "Back to the launcher" button as soon as its 3D engine is made,
// while the driver still builds the shaders of its first frame: that one click brings the
// launcher back, whose button then shows. How soon depends on the machine's pace, which a loaded
// machine stretches several times over, so only the click's effect is checked (the bench
// start_response_bench measures how soon).
TEST_F(AppClicks, BackingOutWhileThe3DEngineStartsTakesOneClick) {
  ChildProcess app(VANTREL_APP_BINARY, {}, {"VANTREL_APP_RESOURCES=" VANTREL_BUILT_RESOURCES});
  ASSERT_TRUE(app.waitForLine("[launcher] home screen shown")) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";
  ASSERT_TRUE(clickColour(*window, kFirstButtonBlue)) << "the launcher's button never showed";
  const auto opened = Clock::now();
  ASSERT_TRUE(app.waitForLine("[example] home screen shown", 20s)) << app.transcript();
  ASSERT_TRUE(pointAt(*window, kToTheLauncherGrey)) << "the example's button never showed";
  ASSERT_TRUE(app.waitForLine("Vantrel: createEngine took", 30s)) << app.transcript();
  // A press within the double-click time of the launcher's click, at about the same place, goes
  // on with that click and is dropped: the back-out is a click of its own.
  std::this_thread::sleep_until(opened + kPastDoubleClick);
  click();
  EXPECT_TRUE(app.waitForCount("[launcher] home screen shown", 2, 30s)) << app.transcript();
  EXPECT_TRUE(colourAtRest(*window, kFirstButtonBlue)) << "the launcher's button is on show";
}

// The window closed as soon as the example's 3D engine is made, its first frame's shaders still
// building: the process ends, as after any close.
TEST_F(AppClicks, AWindowClosedWhileThe3DEngineStartsEndsTheProcess) {
  ChildProcess app(VANTREL_APP_BINARY, {VANTREL_BUILT_RESOURCES "/examples/showcase/app.js"},
                   {"VANTREL_APP_RESOURCES=" VANTREL_BUILT_RESOURCES});
  ASSERT_TRUE(app.waitForLine("Vantrel: createEngine took", 60s)) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";
  display.requestClose(*window);
  EXPECT_EQ(app.end(0, 30s), 0) << app.transcript();
}

TEST_F(AppClicks, AProjectNamedOnTheCommandLineQuitsToTheLauncherHome) {
  ChildProcess app(VANTREL_APP_BINARY, {fixture("quit_button.js")},
                   {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
  ASSERT_TRUE(app.waitForLine("[fixture] project shown")) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";

  ASSERT_TRUE(clickColour(*window, kFixtureRed)) << "the project's button never showed";
  ASSERT_TRUE(app.waitForLine("[launcher] home screen shown", 10s)) << app.transcript();
  EXPECT_TRUE(colourAtRest(*window, kFirstButtonBlue)) << "the launcher's button is on show";
  EXPECT_EQ(app.count("[fixture] project shown"), 1) << app.transcript();

  // From the home screen, the example opens as it does at start.
  ASSERT_TRUE(clickColour(*window, kFirstButtonBlue));
  EXPECT_TRUE(app.waitForLine("[example] home screen shown", 10s)) << app.transcript();
}

// The project's full-window widget (a red backdrop) and its toast go with it: the launcher's home
// is on show and its button opens the example.
TEST_F(AppClicks, AProjectsWidgetIsGoneFromTheLauncherItQuitsTo) {
  ChildProcess app(VANTREL_APP_BINARY, {fixture("widget_then_quit.js")},
                   {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
  ASSERT_TRUE(app.waitForLine("[fixture] widget shown")) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";
  ASSERT_TRUE(colourAtRest(*window, kFixtureRed)) << "the widget's backdrop never showed";

  ASSERT_TRUE(clickColour(*window, kFixtureDark)) << "the widget's button never showed";
  ASSERT_TRUE(app.waitForLine("[launcher] home screen shown", 10s)) << app.transcript();
  EXPECT_TRUE(colourAtRest(*window, kFirstButtonBlue)) << "the launcher's button is on show";
  EXPECT_FALSE(findColour(*window, kFixtureRed)) << "the widget's backdrop is gone";

  ASSERT_TRUE(clickColour(*window, kFirstButtonBlue));
  EXPECT_TRUE(app.waitForLine("[example] home screen shown", 10s)) << app.transcript();
}

TEST_F(AppClicks, AProjectThatQuitsAtOnceReachesTheLauncherOnce) {
  ChildProcess app(VANTREL_APP_BINARY, {fixture("quit_at_once.js")},
                   {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
  ASSERT_TRUE(app.waitForLine("[launcher] home screen shown", 10s)) << app.transcript();
  readOn(app, 1500ms);
  EXPECT_EQ(app.count("[fixture] project started"), 1) << app.transcript();
  EXPECT_EQ(app.count("[launcher] home screen shown"), 1) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window);
  EXPECT_TRUE(colourAtRest(*window, kFirstButtonBlue)) << "the launcher's button is on show";
}

// The project keeps the main loop busy while it starts; a press and a key held down then, and
// let go once it is on show, reach it neither as a click nor as a held key. What comes after
// does.
TEST_F(AppClicks, ClicksAndKeysMadeWhileAProjectStartsAreDropped) {
  ChildProcess app(VANTREL_APP_BINARY, {fixture("slow_start.js")},
                   {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES});
  ASSERT_TRUE(app.waitForLine("[fixture] starting")) << app.transcript();
  const std::optional<Window> window = display.windowOf(app.pid());
  ASSERT_TRUE(window) << "no window of the application on the display";
  display.raise(*window);
  display.focus(*window);
  const auto [width, height] = display.size(*window);
  display.moveTo(*window, width / 2, height / 2);
  display.key(XK_a, true);
  display.press();

  ASSERT_TRUE(app.waitForLine("[fixture] ready", 10s)) << app.transcript();
  readOn(app, 300ms);
  display.release();
  display.key(XK_a, false);
  readOn(app, 300ms);

  display.key(XK_b, true);
  EXPECT_TRUE(app.waitForLine("[fixture] held: KeyB", 5s)) << app.transcript();
  display.key(XK_b, false);
  click();
  EXPECT_TRUE(app.waitForLine("[fixture] clicked", 5s)) << app.transcript();
  readOn(app, 500ms);
  EXPECT_EQ(app.count("[fixture] clicked"), 1) << app.transcript();
  EXPECT_EQ(app.count("[fixture] held: KeyA"), 0) << app.transcript();
}

}  // namespace
