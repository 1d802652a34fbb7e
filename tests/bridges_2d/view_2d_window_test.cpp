// The 2D view in a window on the test display: it takes the frame clock from the display link
// and key focus when it joins, draws at the window's ticks into what the window shows, and gives
// the clock back when it leaves.
#include "bridge_2d_world.h"

#include "platform/main_loop.h"
#include "platform/view/window.h"
#include "viewer/rezazad2o_view.h"

#include <gmock/gmock.h>
#include <glib.h>

namespace vantrel::testing {
namespace {

namespace pv = platform::view;

using View2DWindow = Bridge2DWorld;

// Runs the main loop for `ms` milliseconds.
void runFor(unsigned ms) {
  bool done = false;
  const guint source = g_timeout_add(ms, [](gpointer flag) -> gboolean {
    *static_cast<bool*>(flag) = true;
    return G_SOURCE_REMOVE;
  }, &done);
  while (!done) g_main_context_iteration(nullptr, TRUE);
  (void)source;
}

TEST_F(View2DWindow, OwnsTheClockAndKeyFocusWhileInTheWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
  std::unique_ptr<pv::Window> window = pv::Window::open({"2D view", 320, 200, false, pv::Color::white()});
  ASSERT_NE(window, nullptr);
  engine->animationManager().startDisplayLink();
  eval("var updates = 0; _rezazad2o.onUpdate(function () { updates++; });"
       "var scene = _rezazad2o.createScene(); _rezazad2o.sceneSetClearColor(scene, 0, 0, 1, 1);"
       "_rezazad2o.openScene(scene);");

  auto view = std::make_shared<Rezazad2OView>(*engine);
  view->setFrame(window->contentView()->bounds());
  window->contentView()->addSubview(view);
  EXPECT_TRUE(view->ownsClock());
  EXPECT_FALSE(engine->animationManager().hasDisplayLink());
  EXPECT_TRUE(engine->animationManager().useCustomUpdater());
  EXPECT_EQ(window->events().keyView(), view.get());

  runFor(300);
  EXPECT_LT(number("updates"), 25) << "about one frame per 16 ms, not more";
  // A busy machine draws fewer frames in that time, never none: wait for a few more if need be.
  for (int i = 0; i < 30 && number("updates") < 4; ++i) runFor(100);
  EXPECT_GE(number("updates"), 4) << "the window's ticks draw the view's frames";
  window->present();
  EXPECT_EQ(window->lastFrame().pixel(160, 100), (pv::Image::Pixel{0, 0, 255, 255}));

  view->removeFromSuperview();
  EXPECT_FALSE(view->ownsClock());
  EXPECT_TRUE(engine->animationManager().hasDisplayLink());
  EXPECT_FALSE(engine->animationManager().useCustomUpdater());
  const double before = number("updates");
  runFor(100);
  EXPECT_EQ(number("updates"), before) << "no 2D frames out of the window";
}

TEST_F(View2DWindow, GivesTheClockBackWhenItGoesWithItsWindow) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
  std::unique_ptr<pv::Window> window = pv::Window::open({"2D view", 320, 200, false, pv::Color::white()});
  ASSERT_NE(window, nullptr);
  engine->animationManager().startDisplayLink();
  {
    auto view = std::make_shared<Rezazad2OView>(*engine);
    view->setFrame(window->contentView()->bounds());
    window->contentView()->addSubview(view);
    ASSERT_TRUE(view->ownsClock());
  }
  EXPECT_FALSE(engine->animationManager().hasDisplayLink());
  window.reset();
  EXPECT_TRUE(engine->animationManager().hasDisplayLink());
  EXPECT_FALSE(engine->animationManager().useCustomUpdater());
}

// A view kept alive after its window went draws no more and hands the clock back.
TEST_F(View2DWindow, AViewThatOutlivesItsWindowGivesTheClockBack) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
  std::unique_ptr<pv::Window> window = pv::Window::open({"2D view", 320, 200, false, pv::Color::white()});
  ASSERT_NE(window, nullptr);
  engine->animationManager().startDisplayLink();
  auto view = std::make_shared<Rezazad2OView>(*engine);
  view->setFrame(window->contentView()->bounds());
  window->contentView()->addSubview(view);
  ASSERT_TRUE(view->ownsClock());
  window.reset();
  EXPECT_FALSE(view->ownsClock());
  EXPECT_TRUE(engine->animationManager().hasDisplayLink());
  EXPECT_FALSE(engine->animationManager().useCustomUpdater());
}

}  // namespace
}  // namespace vantrel::testing
