// Frame pacing in a window on the test display, counted where it happens: frames the window
// hands to the window system, against the changes a script makes and against the frames the 2D
// view draws.
#include "window_fixture.h"

#include <chrono>
#include <cstdint>
#include <memory>

namespace vantrel::testing {
namespace {

namespace pv = platform::view;
using namespace std::chrono_literals;

// A view moved every 16 ms for 5 s: nearly every change reaches the screen on its own frame,
// not one frame for every two changes.
TEST_F(WindowPacing, AViewChangedEveryTickIsPresentedOncePerChange) {
  constexpr int kChanges = 312;  // 5 s at one change per 16 ms
  eval("var box = {type: 'view', _style: {position: 'absolute', left: 0, top: 0, width: 40, height: 40,"
       "                                  backgroundColor: '#ff0000'}};"
       "_creatorUI.openScreen({type: 'screen', _style: {width: '100%', height: '100%'}, children: [box]});"
       "var changes = 0;"
       "var timer = setInterval(function () {"
       "  changes++;"
       "  _creatorUI.mergeStyle(box._id, {left: changes % 400});"
       "  if (changes === 1 || changes === " + std::to_string(kChanges + 1) + ") test.mark();"
       "  if (changes === " + std::to_string(kChanges + 1) + ") clearInterval(timer);"
       "}, 16);");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return marks.size() == 2; }, 60000ms)) << "the changes never ended";
  // Between the marks the window presented changes 1 to kChanges.
  const double presents = static_cast<double>(marks[1].presents - marks[0].presents);
  EXPECT_GE(presents, 0.9 * kChanges) << presents << " presents for " << kChanges << " changes";
  EXPECT_LE(presents, kChanges + 1.0) << "nothing else changed";
}

// A 2D scene of many sprites, its camera moved at every frame, renders slowly on a software
// renderer: the view still draws its frames at the window's ticks, each one presented, none drawn
// over unseen.
TEST_F(WindowPacing, ASlowSceneRendersNoMoreFramesThanArePresented) {
  eval("var square = new Float32Array([6, 0, 25, 0, 0, 4, 4]);"
       "var texture = _rezazad2o.createTextureFromCanvas(_creatorCanvas.rasterize(0, 4, 4, 1, square, 7, ['#ff0000']));"
       "var scene = _rezazad2o.createScene(); _rezazad2o.sceneSetClearColor(scene, 0, 0, 1, 1);"
       "var updates = 0;"
       "_rezazad2o.onUpdate(function () { updates++; _rezazad2o.cameraSetPosition(scene, updates % 2, 0); });"
       "for (var i = 0; i < 20000; i++) {"
       "  var e = _rezazad2o.createEntity(); _rezazad2o.addEntityToScene(scene, e);"
       "  _rezazad2o.setSprite(e, texture); _rezazad2o.setSpriteSize(e, 24, 24);"
       "  _rezazad2o.setPosition(e, (i * 37) % 600 - 300, (i * 91) % 440 - 220);"
       "}"
       "_rezazad2o.openScene(scene);");
  auto* view = dynamic_cast<Rezazad2OView*>(host->view2d().get());
  ASSERT_NE(view, nullptr);
  ASSERT_TRUE(view->ownsClock());
  runFor(500);
  const std::uint64_t drawn0 = view->frame().renderCount();
  const std::uint64_t ran0 = view->frame().drawCount();
  const std::uint64_t presented0 = window->presentCount();
  const double updates0 = number("updates");
  runFor(3000);
  const std::uint64_t drawn = view->frame().renderCount() - drawn0;
  const std::uint64_t presented = window->presentCount() - presented0;
  EXPECT_GT(drawn, 3u) << "the view draws";
  EXPECT_LE(drawn, presented) << drawn << " frames drawn, " << presented << " presented";
  EXPECT_EQ(view->frame().drawCount() - ran0, drawn) << "every frame moved the camera and rendered";
  EXPECT_EQ(number("updates") - updates0, static_cast<double>(drawn)) << "one update per drawn frame";
}

}  // namespace
}  // namespace vantrel::testing
