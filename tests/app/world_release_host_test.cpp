// Widgets and toasts end with the world that showed them: quitting, restarting, opening another
// project or going back to the launcher takes them out of the window, and the next world's
// screen takes the clicks. A world whose start fails takes only its own with it.

#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"
#include "runtime/vantrel_engine.h"
#include "services/buffers.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "ui/screen/widget_host.h"
#include "ui/toasts/toast_view.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace pv = platform::view;
using vantrel::WindowContentHost;

// A project that covers the window with a widget on a backdrop and asks for two toasts.
constexpr const char* kCoveringProject = R"JS(
  _creatorUI.openScreen({type: "screen", _style: {backgroundColor: "#ffffff"}});
  _creatorUI.showWidget({type: "widget", _style: {overlayColor: "#c0392b", width: "100%", height: "100%"},
                         children: [{type: "view", _style: {width: 200, height: 100, backgroundColor: "#000000"}}]});
  _creatorUI.toast("Session expired - enter your password", 60000);
  _creatorUI.toast("second", 60000);
)JS";

class WorldRelease : public ::testing::Test {
 public:
  void SetUp() override {
    pv::setAnimationClock(clock);
    host = std::make_shared<WindowContentHost>(container, engine.creatorUI().weak_from_this());
    WindowContentHost::installHooks(host, engine.creatorUI());
    host->layoutScreen();
    engine.run("var launcher = true;");
  }
  void TearDown() override {
    settle();
    pv::setAnimationClock(nullptr);
  }
  static void settle() {
    for (int i = 0; i < 10; ++i) platform::pumpMainLoop();
  }
  void eval(const std::string& code) { vantrel::evaluateScript(engine.currentContext(), code); }
  static std::string openCall(const std::string& code) {
    const auto id = vantrel::Buffers::putBuffer(
        std::span<const uint8_t>(reinterpret_cast<const uint8_t*>(code.data()), code.size()));
    return "_creatorUtils.run(" + std::to_string(id) + ");";
  }
  void openProject(const std::string& code) {
    eval(openCall(code));
    settle();
  }
  std::vector<std::string> toastsQueued() const {
    std::vector<std::string> messages;
    if (host->toastView())
      for (const auto& [message, milliseconds] : host->toastView()->messageQueue()) messages.push_back(message);
    return messages;
  }
  bool toastOnShow() const { return host->toastView() && host->toastView()->superview() == container.get(); }
  // What a click at the middle of the window lands on.
  pv::View* hitAtMiddle() const { return container->hitTest({400, 300}); }
  bool hitsAWidgetHost() const {
    for (pv::View* view = hitAtMiddle(); view != nullptr; view = view->superview())
      if (dynamic_cast<vantrel::WidgetHost*>(view) != nullptr) return true;
    return false;
  }

  std::shared_ptr<pv::SteppedClock> clock = std::make_shared<pv::SteppedClock>(50);
  vantrel::VantrelEngine engine;
  std::shared_ptr<pv::View> container = pv::View::make(pv::Rect(0, 0, 800, 600));
  std::shared_ptr<WindowContentHost> host;
};

TEST_F(WorldRelease, TheProjectCoversTheWindowWithItsWidgetAndToasts) {
  openProject(kCoveringProject);
  ASSERT_EQ(host->openWidgetHosts().size(), 1u);
  EXPECT_TRUE(hitsAWidgetHost());
  EXPECT_TRUE(toastOnShow());
  EXPECT_EQ(toastsQueued(), (std::vector<std::string>{"Session expired - enter your password", "second"}));
}

struct Leaving {
  const char* name;
  std::function<void(WorldRelease&)> leave;
  bool projectAgain;  // the next world is the same project, which covers the window again
};

TEST_F(WorldRelease, WidgetsAndToastsGoWithTheWorldThatShowedThem) {
  const Leaving ways[] = {
      {"quit", [](WorldRelease& t) { t.eval("_creatorUtils.quit();"); }, false},
      {"restart", [](WorldRelease& t) { t.eval("_creatorUtils.restart();"); }, true},
      {"open another project",
       [](WorldRelease& t) { t.eval(openCall("_creatorUI.openScreen({type: 'screen'}); _creatorUI.toast('next', 1000);")); },
       false},
      {"back to the launcher", [](WorldRelease& t) { t.engine.openLauncher(std::nullopt); }, false},
  };
  for (const Leaving& way : ways) {
    SCOPED_TRACE(way.name);
    openProject(kCoveringProject);
    ASSERT_EQ(host->openWidgetHosts().size(), 1u);
    const std::shared_ptr<pv::View> covering = host->openWidgetHosts().front();
    way.leave(*this);
    settle();
    EXPECT_EQ(covering->superview(), nullptr) << "the widget left the window";
    if (way.projectAgain) {
      ASSERT_EQ(host->openWidgetHosts().size(), 1u) << "only the restarted world's widget";
      EXPECT_NE(host->openWidgetHosts().front(), covering);
      EXPECT_EQ(engine.creatorUI().widgetHosts.size(), 1u);
      EXPECT_EQ(toastsQueued(), (std::vector<std::string>{"Session expired - enter your password", "second"}));
      EXPECT_TRUE(toastOnShow());
      eval("_creatorUtils.quit();");
      settle();
    } else {
      EXPECT_TRUE(host->openWidgetHosts().empty());
      EXPECT_TRUE(engine.creatorUI().widgetHosts.empty());
      EXPECT_TRUE(engine.creatorUI().widgetScreensById.empty());
      EXPECT_FALSE(hitsAWidgetHost()) << "clicks reach the next world's screen";
      if (std::string(way.name) == "open another project") {
        EXPECT_EQ(toastsQueued(), std::vector<std::string>{"next"});
        EXPECT_TRUE(toastOnShow()) << "the next world's toast shows at once";
        eval("_creatorUtils.quit();");
        settle();
      }
    }
    EXPECT_TRUE(toastsQueued().empty());
    EXPECT_FALSE(toastOnShow());
    EXPECT_TRUE(host->openWidgetHosts().empty());
  }
}

TEST_F(WorldRelease, AProjectThatFailsToStartTakesOnlyItsOwnWidgetsAndToasts) {
  openProject(kCoveringProject);
  ASSERT_EQ(host->openWidgetHosts().size(), 1u);
  const std::shared_ptr<pv::View> covering = host->openWidgetHosts().front();
  openProject(R"JS(
    _creatorUI.showWidget({type: "widget", _style: {width: 10, height: 10}});
    _creatorUI.toast("failing", 1000);
    throw new Error("no start");
  )JS");
  ASSERT_EQ(host->openWidgetHosts().size(), 1u);
  EXPECT_EQ(host->openWidgetHosts().front(), covering);
  EXPECT_EQ(covering->superview(), container.get());
  EXPECT_EQ(toastsQueued(), (std::vector<std::string>{"Session expired - enter your password", "second"}));
  EXPECT_TRUE(toastOnShow());
}

TEST_F(WorldRelease, ToastsOfNoWorldStay) {
  engine.creatorUI().onToast("from the host", 60000);
  openProject(kCoveringProject);
  eval("_creatorUtils.quit();");
  settle();
  EXPECT_EQ(toastsQueued(), std::vector<std::string>{"from the host"});
  EXPECT_TRUE(toastOnShow());
}

}  // namespace
