// The launcher and the example project in-process, hosted in a container as the window hosts
// them: the launcher's first button opens the example, whose first button pushes a screen that
// slides in on the stepped clock; its toast goes to the presenter. Buttons are clicked with mouse
// events through the container's event dispatcher.

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "engine/vantrel_engine.h"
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

#include <chrono>
#include <memory>

namespace {

namespace pv = platform::view;
using namespace std::chrono_literals;

class LauncherFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    pv::setAnimationClock(clock);
    host = std::make_shared<vantrel::WindowContentHost>(container, engine.creatorUI().weak_from_this());
    ApplicationWiring wiring;
    wiring.arguments = {"/nowhere/vantrel"};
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
  // Clicks the middle of the current screen's first button view with a press and a release
  // through the container's event path, as the window delivers a click.
  bool clickFirstButton() {
    const auto& screen = engine.creatorUI().currentScreen();
    if (!screen) return false;
    for (const auto& entry : screen->nodes) {
      auto* button = dynamic_cast<vantrel::NodeButton*>(entry.second.get());
      if (!button) continue;
      const pv::Rect b = button->bounds();
      const pv::Point centre = button->convertToWindow({b.x + b.width / 2, b.y + b.height / 2});
      events.dispatch(pv::Event::mouse(pv::EventType::MouseDown, centre));
      events.dispatch(pv::Event::mouse(pv::EventType::MouseUp, centre));
      return true;
    }
    return false;
  }
  bool waitFor(const std::function<bool()>& done) { return platform::pumpMainLoopUntil(done, 5000ms); }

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

}  // namespace
