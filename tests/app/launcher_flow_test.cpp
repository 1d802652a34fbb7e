// The launcher and the example project in-process, hosted in a container as the window hosts
// them: the launcher's first button opens the example, whose first button pushes a screen that
// slides in on the stepped clock; its toast goes to the presenter. Buttons are clicked with mouse
// events through the container's event dispatcher. A project named on the command line that
// quits comes back to the launcher's home screen, once.

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "runtime/vantrel_engine.h"
#include "engine_wiring.h"
#include "launcher.h"
#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"
#include "platform/view/event_dispatcher.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "ui/nodes/node_button.h"
#include "ui/screen/ui_screen.h"
#include "ui/toasts/toast_view.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using namespace std::chrono_literals;

class LauncherFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    pv::setAnimationClock(clock);
    host = std::make_shared<vantrel::WindowContentHost>(container, engine.creatorUI().weak_from_this());
    ApplicationWiring wiring;
    wiring.arguments = commandLine;
    wiring.resourceFolder = VANTREL_SOURCE_RESOURCES;
    wireApplication(engine, wiring);
    vantrel::WindowContentHost::installHooks(host, engine.creatorUI());
  }
  void TearDown() override {
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
    pv::setAnimationClock(nullptr);
  }
  void step(double seconds) {
    clock->advance(seconds);
    pv::advanceAnimations();
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
  }
  // The current screen's first button view, or null.
  vantrel::NodeButton* firstButton() {
    const auto& screen = engine.creatorUI().currentScreen();
    if (!screen) return nullptr;
    for (const auto& entry : screen->nodes) {
      if (auto* button = dynamic_cast<vantrel::NodeButton*>(entry.second.get())) return button;
    }
    return nullptr;
  }
  static pv::Point centreOf(vantrel::NodeButton& button) {
    const pv::Rect b = button.bounds();
    return button.convertToWindow({b.x + b.width / 2, b.y + b.height / 2});
  }
  // Clicks the middle of the current screen's first button view with a press and a release
  // through the container's event path, as the window delivers a click.
  bool clickFirstButton() {
    vantrel::NodeButton* button = firstButton();
    if (!button) return false;
    const pv::Point centre = centreOf(*button);
    events.dispatch(pv::Event::mouse(pv::EventType::MouseDown, centre));
    events.dispatch(pv::Event::mouse(pv::EventType::MouseUp, centre));
    return true;
  }
  bool waitFor(const std::function<bool()>& done) { return platform::pumpMainLoopUntil(done, 5000ms); }
  // A script expression's text in the current world.
  std::string evaluate(const std::string& expression) {
    return vantrel::toText(engine.currentContext(), vantrel::evaluateScript(engine.currentContext(), expression));
  }
  bool launcherOnShow() { return host->currentScreen() != nullptr && evaluate("typeof launch") == "function"; }

  std::vector<std::string> commandLine{"/nowhere/vantrel"};
  std::shared_ptr<pv::SteppedClock> clock = std::make_shared<pv::SteppedClock>(20);
  vantrel::VantrelEngine engine;
  std::shared_ptr<pv::View> container = pv::View::make(pv::Rect(0, 0, 960, 640));
  std::shared_ptr<vantrel::WindowContentHost> host;
  pv::EventDispatcher events{container};
};

TEST_F(LauncherFlow, FirstButtonOpensTheExampleWhoseFirstButtonPushesAScreen) {
  EXPECT_EQ(runLauncher(engine, {"/nowhere/vantrel"}, VANTREL_SOURCE_RESOURCES), "launcher.js");
  ASSERT_TRUE(waitFor([&] { return host->currentScreen() != nullptr; }));
  const auto launcherScreen = host->currentScreen();
  EXPECT_EQ(engine.creatorUI().displayWidthPoints(), 960u);

  ASSERT_TRUE(clickFirstButton());
  ASSERT_TRUE(waitFor([&] { return host->currentScreen() != launcherScreen && engine.creatorUI().routerStackDepth() == 1; }));
  const auto exampleHome = host->currentScreen();

  ASSERT_TRUE(clickFirstButton());  // "Next screen"
  ASSERT_TRUE(waitFor([&] { return engine.creatorUI().routerStackDepth() == 2; }));
  const auto second = host->currentScreen();
  ASSERT_NE(second, exampleHome);
  step(0.1);
  EXPECT_GT(second->layer().presentationTransform().tx, 0);
  EXPECT_LT(exampleHome->layer().presentationTransform().tx, 0);
  for (int i = 0; i < 6; ++i) step(0.05);
  EXPECT_EQ(exampleHome->superview(), nullptr);
  EXPECT_EQ(second->superview(), container.get());

  ASSERT_TRUE(clickFirstButton());  // "Back"
  ASSERT_TRUE(waitFor([&] { return engine.creatorUI().routerStackDepth() == 1; }));
  step(0.1);
  EXPECT_LT(host->currentScreen()->layer().presentationTransform().tx, 0);  // back from the left
}

// The button keeps the pressed look from the press until the project it opens is on show; the
// project starts on a later turn than the click, so the window draws that look first.
TEST_F(LauncherFlow, TheButtonLooksPressedUntilTheProjectStartsOnALaterTurn) {
  runLauncher(engine, commandLine, VANTREL_SOURCE_RESOURCES);
  ASSERT_TRUE(waitFor([&] { return firstButton() != nullptr; }));
  const auto launcherScreen = host->currentScreen();
  vantrel::NodeButton* button = firstButton();
  const pv::Color idle = button->layer().backgroundColor().value_or(pv::Color::clear());
  const pv::Color pressed = pv::Color::rgba8(0x1f, 0x4f, 0xb8);
  ASSERT_NE(idle, pressed);

  const pv::Point centre = centreOf(*button);
  events.dispatch(pv::Event::mouse(pv::EventType::MouseDown, centre));
  EXPECT_EQ(button->layer().backgroundColor(), pressed) << "while held";
  events.dispatch(pv::Event::mouse(pv::EventType::MouseUp, centre));
  EXPECT_EQ(button->layer().backgroundColor(), pressed) << "after the click";
  platform::pumpMainLoop();
  EXPECT_EQ(host->currentScreen(), launcherScreen) << "the project starts on a later turn";

  ASSERT_TRUE(waitFor([&] { return host->currentScreen() != launcherScreen; }));
  EXPECT_EQ(evaluate("typeof launch"), "undefined") << "the example's world";
}

// The launcher started with a project named on the command line; what is printed is captured.
class CommandLineProjectFlow : public LauncherFlow {
 protected:
  void SetUp() override {}
  void TearDown() override {
    if (capturing) output();
    LauncherFlow::TearDown();
  }
  void start(const char* fixture) {
    commandLine = {"/nowhere/vantrel", std::string(VANTREL_APP_TEST_FIXTURES) + "/" + fixture};
    LauncherFlow::SetUp();
    ::testing::internal::CaptureStdout();
    capturing = true;
    runLauncher(engine, commandLine, VANTREL_SOURCE_RESOURCES);
  }
  // What was printed since start(); ends the capture.
  std::string output() {
    capturing = false;
    return ::testing::internal::GetCapturedStdout();
  }
  // How many lines of `output` start with `prefix`.
  static long count(const std::string& output, const std::string& prefix) {
    long n = 0;
    for (size_t at = 0; at < output.size();) {
      const size_t end = std::min(output.find('\n', at), output.size());
      n += output.compare(at, prefix.size(), prefix) == 0;
      at = end + 1;
    }
    return n;
  }

  bool capturing = false;
};

TEST_F(CommandLineProjectFlow, QuitShowsTheHomeScreenAndTheArgumentIsSpent) {
  start("quit_button.js");
  ASSERT_TRUE(waitFor([&] { return evaluate("typeof quitButtonProject") == "boolean" && firstButton(); }));
  EXPECT_NE(evaluate("_creatorUtils.getArgv()"), "") << "the project sees its launch argument";
  ASSERT_TRUE(clickFirstButton());
  ASSERT_TRUE(waitFor([&] { return launcherOnShow(); }));
  platform::pumpMainLoopUntil([] { return false; }, 200ms);
  const std::string printed = output();
  EXPECT_EQ(count(printed, "[fixture] project shown"), 1) << printed;
  EXPECT_EQ(count(printed, "[launcher] home screen shown"), 1) << printed;
  EXPECT_TRUE(engine.launcherReopened());
  EXPECT_EQ(evaluate("_creatorUtils.getArgv()"), "");
}

TEST_F(CommandLineProjectFlow, AProjectThatQuitsAtOnceReachesTheHomeScreenOnce) {
  start("quit_at_once.js");
  ASSERT_TRUE(waitFor([&] { return launcherOnShow(); }));
  platform::pumpMainLoopUntil([] { return false; }, 300ms);
  const std::string printed = output();
  EXPECT_EQ(count(printed, "[fixture] project started"), 1) << printed;
  EXPECT_EQ(count(printed, "[launcher] home screen shown"), 1) << printed;
  EXPECT_TRUE(launcherOnShow());
}

}  // namespace
