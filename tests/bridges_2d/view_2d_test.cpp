// The 2D view in no window: drawable size from bounds and ratio, draws on request only, the
// display link keeps running, left-button phases reach the pointer callback in view points.
#include "bridge_2d_world.h"

#include "platform/view/events.h"
#include "ui/creator_ui_store.h"
#include "viewer/rezazad2o_view.h"

#include <gmock/gmock.h>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;
namespace pv = platform::view;

using View2D = Bridge2DWorld;

// With a pixel ratio of 2, a 40 x 30 frame gives an 80 x 60 viewport. After the resize, 50 x 25
// gives 100 x 50, and the drawn image has the same 100-pixel width.
TEST_F(View2D, SizesItsDrawableByRatioAndDrawsOnlyWhenAsked) {
  ASSERT_TRUE(c2dGLAvailable());
  // The display link is started before the view joins so the test can show that a view outside a
  // window leaves it running.
  engine->animationManager().startDisplayLink();
  auto root = pv::View::make(pv::Rect(0, 0, 100, 80));
  auto view = std::make_shared<Rezazad2OView>(*engine);
  view->setPixelRatio(2);
  view->setFrame(pv::Rect(0, 0, 40, 30));
  root->addSubview(view);
  EXPECT_EQ(engine2d::g_viewportW, 80);
  EXPECT_EQ(engine2d::g_viewportH, 60);
  EXPECT_FLOAT_EQ(engine2d::g_density, 2.0f);
  EXPECT_TRUE(engine->creatorUI().readyToRender());
  EXPECT_FALSE(view->ownsClock());
  EXPECT_TRUE(engine->animationManager().hasDisplayLink());

  view->setFrame(pv::Rect(0, 0, 50, 25));
  EXPECT_EQ(engine2d::g_viewportW, 100);
  EXPECT_EQ(engine2d::g_viewportH, 50);
  // drawFrame draws when it is called. The test checks nothing else that would trigger a draw.
  EXPECT_TRUE(view->drawFrame(1000));
  EXPECT_EQ(view->frame().image().width(), 100);
}

// The view's origin is at (10, 20), so an event at (15, 27.5) reaches the callback as (5, 7.5).
// Phases 0, 1 and 2 are down, drag and up, with pointer id 0. The right-button press is expected
// to produce no report.
TEST_F(View2D, LeftButtonPhasesReachThePointerCallbackInViewPoints) {
  auto root = pv::View::make(pv::Rect(0, 0, 100, 80));
  auto view = std::make_shared<Rezazad2OView>(*engine);
  view->setFrame(pv::Rect(10, 20, 40, 30));
  root->addSubview(view);
  eval("_rezazad2o.setOnPointer(function (phase, id, x, y) { test.report([phase, id, x, y].join()); });");
  view->mouseDown(pv::Event::mouse(pv::EventType::MouseDown, {10, 20}));
  view->mouseDragged(pv::Event::mouse(pv::EventType::MouseDragged, {15, 27.5}));
  view->mouseDown(pv::Event::mouse(pv::EventType::MouseDown, {15, 27.5}, pv::MouseButton::Right));
  view->mouseUp(pv::Event::mouse(pv::EventType::MouseUp, {20, 30}));
  EXPECT_THAT(takeReports(), ElementsAre("0,0,0,0", "1,0,5,7.5", "2,0,10,10"));
  // Once the callback is cleared with null, a left press reports nothing.
  eval("_rezazad2o.setOnPointer(null);");
  view->mouseDown(pv::Event::mouse(pv::EventType::MouseDown, {10, 20}));
  EXPECT_TRUE(takeReports().empty());
}

}  // namespace
}  // namespace vantrel::testing
