// The engine's headless 2D render against small scenes on the 2D engine's GL renderer: the count
// and mean row against the top-left pixel, an upright PNG, refused sizes, at least one frame, the
// clock that continues across calls, the script's update callbacks, and a falling sprite.
#include "engine_test_world.h"

#include "c2d.h"
#include "runtime/headless_2d_clock.h"
#include "platform/view/png.h"
#include "renderer.h"
#include "tables.h"

#include <glib.h>

#include <filesystem>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// Each test starts from cleared 2D tables and renderer frame state and gets its own temporary
// folder for PNGs; TearDown removes that folder.
class Headless2D : public EngineTestWorld {
 protected:
  void SetUp() override {
    EngineTestWorld::SetUp();
    engine2d::resetTables();
    engine2d::resetRendererFrameState();
    // If GL is not available, the assertion stops the test inside SetUp before any scene is built.
    ASSERT_TRUE(c2dGLAvailable());
    gchar* made = g_dir_make_tmp("vantrel-headless-XXXXXX", nullptr);
    folder = made;
    g_free(made);
  }
  void TearDown() override {
    // Texture ids start at 1, so slot 0 is skipped; the textures are destroyed before resetTables
    // clears the tables that list them.
    for (size_t id = 1; id < engine2d::g_textures.size(); ++id) c2dDestroyTexture(static_cast<int32_t>(id));
    engine2d::resetTables();
    EngineTestWorld::TearDown();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // An open scene cleared to black.
  Scene2DId openBlackScene() {
    const Scene2DId scene = c2dCreateScene();
    c2dSceneSetClearColor(scene, 0, 0, 0, 1);
    c2dOpenScene(scene);
    return scene;
  }
  // A red square of `side` points at world (x, y) (the view's centre is the origin, y up).
  Entity2DId addRedSquare(Scene2DId scene, float side, float x, float y) {
    const uint8_t red[] = {255, 0, 0, 255};
    const Entity2DId e = c2dCreateEntity();
    // A 1 × 1 red texture is stretched to side × side points by the sprite size.
    c2dSetSprite(e, c2dCreateTextureFromRGBA(red, 1, 1));
    c2dSetSpriteSize(e, side, side);
    c2dSetPosition(e, x, y);
    c2dAddEntityToScene(scene, e);
    return e;
  }
  std::string png(const std::string& name) const { return (fs::path(folder) / name).string(); }

  std::string folder;
};

TEST_F(Headless2D, CountsAndMeanRowAgainstTheTopLeftPixelWithAnUprightPng) {
  addRedSquare(openBlackScene(), 10, 0, 10);  // rows 5 .. 14 of a 64 x 40 target (y grows upwards)
  const std::string path = png("first.png");
  const auto result = engine->render2dHeadless(64, 40, 1, path);
  // A 10 × 10 square gives 100 pixels, and the mean of rows 5 to 14 is (5 + 14) / 2 = 9.5.
  EXPECT_EQ(result.nonBg, 100);
  EXPECT_DOUBLE_EQ(result.comY, 9.5);
  const platform::view::Image image = platform::view::readPng(path);
  ASSERT_EQ(image.width(), 64);
  ASSERT_EQ(image.height(), 40);
  // In the PNG, row 8 falls inside the square and row 30 below it, so the file is stored with its
  // top row first.
  EXPECT_EQ(image.pixel(32, 8), (platform::view::Image::Pixel{255, 0, 0, 255}));
  EXPECT_EQ(image.pixel(32, 30), (platform::view::Image::Pixel{0, 0, 0, 255}));
}

TEST_F(Headless2D, NothingDistinguishableGivesZeroAndZero) {
  openBlackScene();
  const auto result = engine->render2dHeadless(32, 32, 3, png("blank.png"));
  EXPECT_EQ(result.nonBg, 0);
  // With nothing counted, comY is 0 rather than the result of dividing by zero.
  EXPECT_EQ(result.comY, 0);
}

TEST_F(Headless2D, SidesOutsideTheLimitsRenderNothing) {
  openBlackScene();
  // A side is accepted only from 1 to 16384; the cases are zeros, a negative side, 16385 on either
  // side and the most negative int.
  const std::pair<int, int> sizes[] = {{0, 10}, {10, 0}, {-4, 10}, {16385, 10}, {10, 16385}, {-2147483647 - 1, 1}};
  for (const auto& [width, height] : sizes) {
    const double before = Headless2DClock::now();
    const auto result = engine->render2dHeadless(width, height, 1, png("refused.png"));
    // A refused size answers -1, which keeps it apart from the 0 of a blank but valid render.
    EXPECT_EQ(result.nonBg, -1) << width << " x " << height;
    EXPECT_EQ(result.comY, 0);
    // The clock stays unchanged and no file appears, so the size is refused before any frame is
    // drawn.
    EXPECT_EQ(Headless2DClock::now(), before);
    EXPECT_FALSE(fs::exists(png("refused.png")));
  }
}

TEST_F(Headless2D, FramesBelowOneDrawOneAndTheClockContinuesAcrossCalls) {
  openBlackScene();
  eval("var dts = []; _rezazad2o.onUpdate(function (dt) { dts.push(dt); });");
  const double start = Headless2DClock::now();
  // Frame counts of 0, -3 and 1 each draw one frame at 16 clock units, giving 48. Five more frames
  // add 80, giving 128, and 8 update callbacks in all, each with dt 0.016.
  for (int frames : {0, -3, 1}) engine->render2dHeadless(8, 8, frames, png("one.png"));
  EXPECT_EQ(Headless2DClock::now(), start + 48);
  engine->render2dHeadless(8, 8, 5, png("five.png"));
  EXPECT_EQ(Headless2DClock::now(), start + 128);
  eval("test.report(dts.length + ' ' + dts.every(function (dt) { return dt === 0.016; }));");
  EXPECT_EQ(reports, std::vector<std::string>{"8 true"});
}

TEST_F(Headless2D, AFallingSpritesMeanRowGrows) {
  c2dPhysicsConfigure(0, -600, 1, 4);
  const Scene2DId scene = openBlackScene();
  const Entity2DId box = addRedSquare(scene, 20, 0, 40);
  const Body2DId body = c2dPhysicsCreateBody(box, C2D_BODY_DYNAMIC);
  c2dPhysicsAddBox(body, 10, 10, 0, 0, 1, 0.5f, 0, false);
  const auto first = engine->render2dHeadless(100, 200, 1, png("first.png"));
  const auto settled = engine->render2dHeadless(100, 200, 30, png("settled.png"));
  // On the first frame the 20 × 20 sprite gives 400 pixels.
  EXPECT_EQ(first.nonBg, 400);
  EXPECT_GT(settled.nonBg, 0);
  // PNG rows are counted from the top, so a sprite that falls raises the mean row; it must move
  // more than 10 rows.
  EXPECT_GT(settled.comY, first.comY + 10);
}

}  // namespace
}  // namespace vantrel::testing
