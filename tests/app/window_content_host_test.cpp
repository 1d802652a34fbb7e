// The window content host on a plain container and the stepped clock: the layout pass, screen
// slides, widget stacking, scene view places and toasts.

#include "runtime/vantrel_engine.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "platform/view/animation_clock.h"
#include "platform/view/animation_group.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "ui/screen/widget_host.h"
#include "ui/toasts/toast_view.h"
#include "viewer/zoduvor_izodar.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>

namespace {

namespace pv = platform::view;
using vantrel::WindowContentHost;
using vantrel::ZoduvorIZOdar;

// Drives a WindowContentHost over a plain 800 by 600 container. installHooks routes the store's
// screen, widget, scene and toast callbacks into the host, so tests act through the store and
// check the container's subviews.
class ContentHost : public ::testing::Test {
 protected:
  void SetUp() override {
    // The stepped clock is installed before the host exists, so any animation the host starts
    // reads test-controlled time. TearDown settles first and only then removes the clock.
    pv::setAnimationClock(clock);
    host = std::make_shared<WindowContentHost>(container, engine.creatorUI().weak_from_this());
    WindowContentHost::installHooks(host, engine.creatorUI());
  }
  void TearDown() override {
    settle();
    pv::setAnimationClock(nullptr);
  }
  // Time advances, animations are recomputed, and then the loop is pumped, so completion work
  // posted by a finished slide, such as removing the old screen, has run.
  void step(double seconds) {
    clock->advance(seconds);
    pv::advanceAnimations();
    settle();
  }
  static void settle() {
    for (int i = 0; i < 5; ++i) platform::pumpMainLoop();
  }
  // Gives a view's stacking position among the container's subviews, with 0 at the bottom, or -1
  // once the view has been removed.
  int indexOf(const std::shared_ptr<pv::View>& view) const {
    const auto& subviews = container->subviews();
    auto found = std::find(subviews.begin(), subviews.end(), view);
    return found == subviews.end() ? -1 : static_cast<int>(found - subviews.begin());
  }
  // Slides move only the layer's presentation transform: the frame stays at the container's
  // bounds, so the x offset is read here.
  static double shownX(const pv::View& view) { return view.layer().presentationTransform().tx; }
  std::shared_ptr<pv::View> screen() { return pv::View::make(pv::Rect(0, 0, 10, 10)); }
  // The transition must be set before onScreenOpen, because the host reads it when the screen
  // arrives: 1 pushes, -1 pops and 0 replaces.
  void open(const std::shared_ptr<pv::View>& view, int transition) {
    engine.creatorUI().setScreenTransition(transition);
    engine.creatorUI().onScreenOpen(view);
  }

  std::shared_ptr<pv::SteppedClock> clock = std::make_shared<pv::SteppedClock>(50);
  vantrel::VantrelEngine engine;
  std::shared_ptr<pv::View> container = pv::View::make(pv::Rect(0, 0, 800, 600));
  std::shared_ptr<WindowContentHost> host;
};

// layoutScreen copies the container's current size into the store's display width and height.
TEST_F(ContentHost, LayoutPassGivesTheStoreTheContainerSize) {
  container->setFrame(pv::Rect(0, 0, 1024, 700));
  host->layoutScreen();
  EXPECT_EQ(engine.creatorUI().displayWidthPoints(), 1024u);
  EXPECT_EQ(engine.creatorUI().displayHeightPoints(), 700u);
}

// Even when asked to push, the first screen appears at once and fills the container. The store's
// transition is reset to 0 afterwards.
TEST_F(ContentHost, FirstScreenComesInWithoutSlideAndResetsTheTransition) {
  auto first = screen();
  open(first, 1);
  EXPECT_EQ(engine.creatorUI().screenTransition(), 0);
  EXPECT_EQ(host->currentScreen(), first);
  EXPECT_EQ(first->frame(), container->bounds());
  EXPECT_EQ(first->autoresizingMask(), 18u);
  EXPECT_EQ(first->layer().animation(WindowContentHost::kSlideKey), nullptr);
}

TEST_F(ContentHost, TransitionZeroReplacesAtOnce) {
  auto first = screen();
  auto second = screen();
  open(first, 0);
  open(second, 0);
  EXPECT_EQ(indexOf(first), -1);
  EXPECT_EQ(indexOf(second), 0);
}

// Push timeline: at 0 s the new screen sits at x = 800, the container width, and the old one at 0.
// At 0.15 s both are partway. At 0.25 s the old screen is still a subview, and by 0.31 s it is
// gone with the new screen at 0.
TEST_F(ContentHost, PushSlidesInFromTheRightAndRemovesTheOldScreenAfterTheSlide) {
  auto first = screen();
  auto second = screen();
  open(first, 0);
  open(second, 1);
  EXPECT_EQ(engine.creatorUI().screenTransition(), 0);
  step(0);
  EXPECT_DOUBLE_EQ(shownX(*second), 800);
  EXPECT_DOUBLE_EQ(shownX(*first), 0);
  step(0.15);
  EXPECT_GT(shownX(*second), 0);
  EXPECT_LT(shownX(*second), 800);
  EXPECT_LT(shownX(*first), 0);
  EXPECT_GT(shownX(*first), -800);
  EXPECT_EQ(indexOf(first), 0);
  step(0.1);
  EXPECT_NE(indexOf(first), -1);
  step(0.06);
  EXPECT_EQ(indexOf(first), -1);
  EXPECT_DOUBLE_EQ(shownX(*second), 0);
  EXPECT_EQ(second->frame(), container->bounds());  // the frame never moved
}

// Mirror of the push: the incoming screen starts on the left at negative x, and the outgoing one
// moves right. By 0.35 s the old screen has been removed.
TEST_F(ContentHost, PopComesInFromTheLeft) {
  auto first = screen();
  auto second = screen();
  open(first, 0);
  open(second, -1);
  step(0.1);
  EXPECT_LT(shownX(*second), 0);
  EXPECT_GT(shownX(*first), 0);
  step(0.25);
  EXPECT_EQ(indexOf(first), -1);
}

// A pop that starts mid-push must not let the first slide's completion remove the screen now on
// show. The first screen ends at x = 0 and only the second is removed.
TEST_F(ContentHost, PushAndPopWithinTheSlideLeaveTheScreenVisible) {
  auto first = screen();
  auto second = screen();
  open(first, 0);
  open(second, 1);
  step(0.1);
  open(first, -1);  // back before the push ended
  for (int i = 0; i < 10; ++i) step(0.05);
  EXPECT_NE(indexOf(first), -1);
  EXPECT_EQ(indexOf(second), -1);
  EXPECT_EQ(host->currentScreen(), first);
  EXPECT_DOUBLE_EQ(shownX(*first), 0);
}

// A screen opened after a widget is inserted below it, so widgets stay on top. Closing removes the
// widget by identity and empties the open widget list.
TEST_F(ContentHost, WidgetsStayAboveNewScreensAndCloseByIdentity) {
  auto first = screen();
  open(first, 0);
  auto widget = pv::View::make<vantrel::WidgetHost>();
  host->widgetOpened(widget);
  EXPECT_EQ(widget->frame(), container->bounds());
  auto second = screen();
  open(second, 1);
  EXPECT_EQ(container->subviews().back(), widget);
  EXPECT_LT(indexOf(second), indexOf(widget));
  engine.creatorUI().onWidgetClose(widget);
  EXPECT_EQ(indexOf(widget), -1);
  EXPECT_TRUE(host->openWidgetHosts().empty());
}

// The store has the container's size from the hooks on: a widget shown before any screen is
// laid out at once, as one shown after a screen.
TEST_F(ContentHost, AWidgetShownBeforeAnyScreenIsLaidOut) {
  // Installing the hooks alone gave the store the container's size, with no layoutScreen call.
  EXPECT_EQ(engine.creatorUI().displayWidthPoints(), 800u);
  EXPECT_EQ(engine.creatorUI().displayHeightPoints(), 600u);
  engine.run(
      "var box = {type: 'view', _style: {width: 120, height: 40, marginLeft: 30}};"
      "_creatorUI.showWidget({type: 'widget', _style: {width: '100%', height: '100%'}, children: [box]});");
  settle();
  // Forces pending layout at once, so the box's frame reflects marginLeft 30: x = 30, y = 0 and
  // the size from its style.
  vantrel::CreatorUIStore::flushAllNow();
  ASSERT_EQ(host->openWidgetHosts().size(), 1u);
  EXPECT_EQ(host->openWidgetHosts().front()->frame(), container->bounds());
  JSContextRef context = engine.currentContext();
  JSValueRef id = vantrel::evaluateScript(context, "box._id");
  ASSERT_NE(id, nullptr);
  // The store writes the node's handle into box._id, and getNode resolves that handle back to the
  // node.
  const auto handle = static_cast<std::uint64_t>(JSValueToNumber(context, id, nullptr));
  vantrel::NodeProtocol* box = vantrel::CreatorUIStore::getNode(handle);
  ASSERT_NE(box, nullptr);
  EXPECT_EQ(box->view().frame(), pv::Rect(30, 0, 120, 40));
}

TEST_F(ContentHost, ScreenCloseRemovesTheScreen) {
  auto first = screen();
  open(first, 0);
  host->screenClosed();
  EXPECT_EQ(indexOf(first), -1);
  EXPECT_EQ(host->currentScreen(), nullptr);
  // Closing again with no current screen has to be harmless.
  host->screenClosed();  // nothing to close
}

// The first factory makes one GL view per open. A second openScene while a scene is open makes
// none, so made stays 1. With no screen the view sits at index 0, and after a reopen it sits
// directly below the screen.
TEST_F(ContentHost, SceneViewsGoBelowTheScreenOnceEach) {
  int made = 0;
  host->setSceneViewFactories(
      [&made, this] {
        ++made;
        return std::make_shared<ZoduvorIZOdar>(engine, true);
      },
      [] { return pv::View::make(); });
  engine.creatorUI().openScene();  // no screen: at the bottom
  ASSERT_NE(host->glView(), nullptr);
  EXPECT_EQ(indexOf(host->glView()), 0);
  auto first = screen();
  open(first, 0);
  engine.creatorUI().openScene();
  EXPECT_EQ(made, 1);
  engine.creatorUI().closeScene();
  EXPECT_EQ(host->glView(), nullptr);
  EXPECT_TRUE(host->sceneWasOpened());
  engine.creatorUI().openScene();
  EXPECT_EQ(made, 2);
  EXPECT_EQ(indexOf(host->glView()) + 1, indexOf(first));
  EXPECT_EQ(engine.creatorUI().getGLView(), static_cast<ZoduvorIZOdar*>(host->glView().get()));
  // The 2D view is also placed directly below the screen. Closing clears it, but the opened flag
  // stays true.
  engine.creatorUI().onOpen2dScene();
  EXPECT_EQ(indexOf(host->view2d()) + 1, indexOf(first));
  engine.creatorUI().onClose2dScene();
  EXPECT_EQ(host->view2d(), nullptr);
  EXPECT_TRUE(host->scene2dWasOpened());
}

// With headless verify the scene calls only set the opened flags, and neither factory's view is
// added.
TEST_F(ContentHost, HeadlessVerifyMakesNoSceneViews) {
  host->setSceneViewFactories([] { return pv::View::make(); }, [] { return pv::View::make(); });
  host->setHeadlessVerify(true);
  engine.creatorUI().openScene();
  engine.creatorUI().onOpen2dScene();
  EXPECT_TRUE(host->sceneWasOpened());
  EXPECT_TRUE(host->scene2dWasOpened());
  EXPECT_EQ(host->glView(), nullptr);
  EXPECT_EQ(host->view2d(), nullptr);
}

// The first toast creates the presenter on top of the container. Later toasts reuse it and join
// its queue: two messages, one presenter.
TEST_F(ContentHost, ToastsGoToOnePresenterInTheContainer) {
  engine.creatorUI().onToast("hello", 100);
  ASSERT_NE(host->toastView(), nullptr);
  EXPECT_EQ(indexOf(host->toastView()), static_cast<int>(container->subviews().size()) - 1);
  auto presenter = host->toastView();
  engine.creatorUI().onToast("again", 100);
  EXPECT_EQ(host->toastView(), presenter);
  EXPECT_EQ(presenter->messageQueue().size(), 2u);
}

// With no container, toasts print as "[toast] <message>" lines and opened screens are ignored.
// Closing a widget still detaches it from its parent, and layoutScreen is called with no
// container.
TEST(ContentHostWithoutContainer, PrintsToastsAndIgnoresScreens) {
  vantrel::VantrelEngine engine;
  auto host = std::make_shared<WindowContentHost>(nullptr, engine.creatorUI().weak_from_this());
  WindowContentHost::installHooks(host, engine.creatorUI());
  ::testing::internal::CaptureStdout();
  engine.creatorUI().onToast("no window", 100);
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[toast] no window\n");
  engine.creatorUI().onScreenOpen(pv::View::make());
  EXPECT_EQ(host->currentScreen(), nullptr);
  auto widget = pv::View::make<vantrel::WidgetHost>();
  auto parent = pv::View::make();
  parent->addSubview(widget);
  engine.creatorUI().onWidgetClose(widget);
  EXPECT_EQ(widget->superview(), nullptr);
  host->layoutScreen();
}

}  // namespace
