// The 2D view's frame: its steps in order, its dt, its image, and how a GL view's frame is
// composited beneath the UI.
#include "engine_test_world.h"

#include "c2d.h"
#include "physics/physics_frame.h"
#include "platform/view/png.h"
#include "platform/view/view.h"
#include "renderer.h"
#include "tables.h"
#include "ui/creator_ui_store.h"
#include "viewer/frame_2d.h"
#include "viewer/gl_frame_layer.h"

#include <gmock/gmock.h>

#include <cmath>

namespace vantrel::testing {
namespace {

using ::testing::ElementsAre;

class Frame2DTest : public EngineTestWorld {
 protected:
  void SetUp() override {
    EngineTestWorld::SetUp();
    // 2D tables and renderer frame state are shared globals, so each test starts them afresh.
    engine2d::resetTables();
    engine2d::resetRendererFrameState();
    ASSERT_TRUE(c2dGLAvailable());
  }
  void TearDown() override {
    // Every texture is destroyed from id 1 before the tables are cleared.
    for (size_t id = 1; id < engine2d::g_textures.size(); ++id) c2dDestroyTexture(static_cast<int32_t>(id));
    engine2d::resetTables();
    EngineTestWorld::TearDown();
  }

  // A red 20 × 20 sprite at world (0, 0) in an open scene with a blue clear colour.
  static void redSquareScene() {
    const Scene2DId scene = c2dCreateScene();
    // The clear colour has alpha 0.5; the image is still opaque, as a later test checks.
    c2dSceneSetClearColor(scene, 0, 0, 1, 0.5f);
    c2dOpenScene(scene);
    const uint8_t red[] = {255, 0, 0, 255};
    const Entity2DId e = c2dCreateEntity();
    // A 1 × 1 red texture stretched over a 20 × 20 sprite.
    c2dSetSprite(e, c2dCreateTextureFromRGBA(red, 1, 1));
    c2dSetSpriteSize(e, 20, 20);
    c2dAddEntityToScene(scene, e);
  }
};

TEST_F(Frame2DTest, DrawsNothingUntilItHasASizeOrWhilePaused) {
  Frame2D frame(*engine);
  engine->run("_rezazad2o.onUpdate(function (dt) { test.report(dt); });");
  EXPECT_FALSE(frame.draw(1000));
  // Each size has a NaN, infinite, zero or negative width or height, or a zero or NaN density;
  // every one is ignored, so there is still nothing to draw and no image.
  const double bad[][3] = {{NAN, 10, 1}, {10, INFINITY, 1}, {0, 10, 1}, {10, -3, 1}, {10, 10, 0}, {10, 10, NAN}};
  for (const auto& size : bad) frame.setDrawableSize(size[0], size[1], size[2]);
  EXPECT_FALSE(frame.draw(1000));
  EXPECT_FALSE(engine->creatorUI().readyToRender());
  EXPECT_TRUE(frame.image().isNull());

  // 64.9 becomes a 64-pixel width; viewport and density follow the accepted size.
  frame.setDrawableSize(64.9, 32, 2);
  EXPECT_TRUE(engine->creatorUI().readyToRender());
  EXPECT_EQ(frame.image().width(), 64);
  EXPECT_EQ(frame.image().height(), 32);
  EXPECT_EQ(engine2d::g_viewportW, 64);
  EXPECT_EQ(engine2d::g_density, 2.0f);
  engine->creatorUI().setRenderPaused(true);
  EXPECT_FALSE(frame.draw(1000));
  engine->creatorUI().setRenderPaused(false);
  EXPECT_TRUE(frame.draw(1000));
  // A paused or refused draw runs no update, so the one update seen is the first real frame, with
  // dt 0.
  EXPECT_THAT(takeReports(), ElementsAre("0"));
}

TEST_F(Frame2DTest, UpdatesGetZeroFirstThenTheGapCappedAndNeverNegative) {
  Frame2D frame(*engine);
  frame.setDrawableSize(16, 16, 1);
  engine->run("_rezazad2o.onUpdate(function (dt) { test.report(dt.toFixed(3)); });");
  for (const double now : {1000.0, 1016.0, 1216.0, 1100.0, 1125.0}) frame.draw(now);
  // 1000 is the first frame, so 0; 1016 gives 16 ms; 1216 is 200 ms, capped at 0.050; 1100 goes
  // back, so 0; 1125 is 25 ms after 1100, so the clock still takes up a time that went back.
  EXPECT_THAT(takeReports(), ElementsAre("0.000", "0.016", "0.050", "0.000", "0.025"));
}

// Updates, then the frame clock's loops, then the 2D frame (animation), then its events.
TEST_F(Frame2DTest, StepsRunInOrderWithTheEngineFrameLast) {
  Frame2D frame(*engine);
  frame.setDrawableSize(16, 16, 1);
  // The event callback captures nothing, so it reaches the report list through this static
  // pointer.
  static std::vector<std::string>* order = nullptr;
  order = &reports;
  const Entity2DId e = c2dCreateEntity();
  const float frames[] = {0, 0, 1, 1, 0, 0, 1, 1};
  c2dPlayAnimation(e, c2dDefineAnimation(e, frames, 2, 100, true, 8));
  c2dSetAnimEventCallback([](int32_t, int32_t, int32_t) { order->push_back("anim event"); });
  engine->run(R"JS(
    _rezazad2o.onUpdate(function () { test.report('update'); });
    setLoop(function () { test.report('loop'); });
  )JS");
  frame.draw(1000);
  // The media clock moves on with the 30 ms gap between the two draws.
  media.now += 0.03;
  frame.draw(1030);
  // Cleared so no later frame calls into this test's static pointer.
  c2dSetAnimEventCallback(nullptr);
  // The anim event shows up only in the second frame, after that frame's update and loop.
  EXPECT_THAT(takeReports(), ElementsAre("update", "loop", "update", "loop", "anim event"));
}

TEST_F(Frame2DTest, TheImageIsTheFrameOpaqueAndRedrawnInPlace) {
  Frame2D frame(*engine);
  frame.setDrawableSize(100, 60, 1);
  redSquareScene();
  ASSERT_TRUE(frame.draw(1000));
  const platform::view::Image first = frame.image();
  EXPECT_EQ(first.pixel(50, 30), (platform::view::Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(first.pixel(5, 5), (platform::view::Image::Pixel{0, 0, 255, 255})) << "opaque, whatever the clear alpha";
  c2dSceneSetClearColor(engine2d::g_activeScene, 0, 1, 0, 1);
  frame.draw(1016);
  EXPECT_EQ(frame.image().surface(), first.surface()) << "reused in place";
  // The earlier copy shares the surface, so it already shows the new green clear.
  EXPECT_EQ(first.pixel(5, 5), (platform::view::Image::Pixel{0, 255, 0, 255}));
  frame.setDrawableSize(100, 60, 1);
  EXPECT_EQ(frame.image().surface(), first.surface()) << "the same size keeps the image";
  // Only a new size makes a new surface.
  frame.setDrawableSize(50, 60, 1);
  EXPECT_NE(frame.image().surface(), first.surface());
}

// A GL view shows its frame as its layer's contents, resized to its bounds, beneath its own
// subviews and the views above it; the headless composition is what the window shows.
TEST_F(Frame2DTest, GLFramesAreCompositedBeneathTheUI) {
  Frame2D frame(*engine);
  // The image is 200 × 120 pixels; the 20-unit sprite spans 10 points around the view centre (50,
  // 30).
  frame.setDrawableSize(200, 120, 2);  // a 100 × 60 point view at density 2
  redSquareScene();
  ASSERT_TRUE(frame.draw(1000));

  auto root = platform::view::View::make<platform::view::View>();
  auto sceneView = platform::view::View::make<platform::view::View>(platform::view::Rect{0, 0, 100, 60});
  // The button covers 40..50 × 20..30 and overlaps the sprite's top-left part.
  auto button = platform::view::View::make<platform::view::View>(platform::view::Rect{40, 20, 10, 10});
  button->layer().setBackgroundColor(platform::view::Color::white());
  root->addSubview(sceneView);
  root->addSubview(button);
  // The frame becomes the scene view's layer contents, scaled to its 100 × 60 bounds.
  showGLFrame(sceneView->layer(), frame.image());
  platform::view::Image shown = platform::view::renderView(*root, {100, 60}, 1.0);
  EXPECT_EQ(shown.pixel(5, 5), (platform::view::Image::Pixel{0, 0, 255, 255}));
  EXPECT_EQ(shown.pixel(55, 35), (platform::view::Image::Pixel{255, 0, 0, 255})) << "the sprite, 10 points wide";
  EXPECT_EQ(shown.pixel(45, 25), (platform::view::Image::Pixel{255, 255, 255, 255})) << "the UI above it";
  EXPECT_EQ(shown.pixel(65, 30), (platform::view::Image::Pixel{0, 0, 255, 255}));

  // The next frame is redrawn into the same image and shown again.
  c2dSceneSetClearColor(engine2d::g_activeScene, 0, 1, 0, 1);
  frame.draw(1016);
  // The image must be shown again after redrawing for the new frame to reach the composition.
  showGLFrame(sceneView->layer(), frame.image());
  shown = platform::view::renderView(*root, {100, 60}, 1.0);
  EXPECT_EQ(shown.pixel(5, 5), (platform::view::Image::Pixel{0, 255, 0, 255}));
}

}  // namespace
}  // namespace vantrel::testing
