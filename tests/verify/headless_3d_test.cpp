// The engine's headless 3D render against small scenes on Filament's OpenGL backend (Mesa under
// the X display): the count against the image's bottom-left pixel, an upright PNG, refused sizes
// and no scene before the renderer is touched, the previous swap chain put back, and no negative
// frame time after a view drew.
#include "layer_fixture.h"

#include "runtime/vantrel_engine.h"
#include "platform/view/png.h"

#include <filament/Engine.h>
#include <filament/MaterialInstance.h>
#include <filament/View.h>
#include <glib.h>

#include <cstdlib>
#include <filesystem>
#include <memory>

namespace creator3d::test {
namespace {

namespace fs = std::filesystem;

class Headless3D : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VANTREL_3D_BACKEND");
    resetLayer();
    engine = std::make_unique<vantrel::VantrelEngine>();
    init();
    ASSERT_TRUE(hasEngine()) << "these tests need an X display (DISPLAY)";
    gchar* made = g_dir_make_tmp("vantrel-headless-XXXXXX", nullptr);
    folder = made;
    g_free(made);
  }
  void TearDown() override {
    resetLayer();
    engine.reset();
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // A camera at the origin looking down -Z with a 90 degree vertical view, over a red skybox.
  SceneId openRedScene() {
    const SceneId scene = createScene();
    attachCameraToScene(scene, makeEntity());
    openScene(scene);
    setCameraProjection(scene, 90, 0.1f, 100);
    setSkybox(scene, 0xFF0000);
    return scene;
  }

  // Green over the top half of the view (at depth 1 the view spans y from -1 to 1).
  void addGreenTopHalf(SceneId scene) {
    filament::MaterialInstance* instance = adoptInstance(loadMaterial("test_unlit"));
    instance->setParameter("baseColor", filament::math::float3{0, 1, 0});
    addEntityToScene(scene, makeQuad(instance, -3, 0, 3, 2, -1));
  }

  std::string png(const std::string& name) const { return (fs::path(folder) / name).string(); }

  std::unique_ptr<vantrel::VantrelEngine> engine;
  std::string folder;
};

TEST_F(Headless3D, CountsAgainstTheBottomLeftPixelAndWritesAnUprightPng) {
  addGreenTopHalf(openRedScene());
  const std::string path = png("scene.png");
  EXPECT_EQ(engine->renderCurrentSceneHeadless(64, 32, path), 64u * 16u);
  const platform::view::Image image = platform::view::readPng(path);
  ASSERT_EQ(image.width(), 64);
  ASSERT_EQ(image.height(), 32);
  EXPECT_EQ(image.pixel(10, 2), (platform::view::Image::Pixel{0, 255, 0, 255})) << "the quad at the top";
  EXPECT_EQ(image.pixel(10, 29), (platform::view::Image::Pixel{255, 0, 0, 255})) << "the sky at the bottom";
}

TEST_F(Headless3D, ASkyAloneCountsNothing) {
  openRedScene();
  EXPECT_EQ(engine->renderCurrentSceneHeadless(40, 30, png("sky.png")), 0u);
  EXPECT_EQ(platform::view::readPng(png("sky.png")).pixel(20, 15), (platform::view::Image::Pixel{255, 0, 0, 255}));
}

TEST_F(Headless3D, NoSceneOrARefusedSizeGivesZeroWithoutTouchingTheSwapChain) {
  createSwapChainHeadless(16, 16);
  setViewport(16, 16);
  filament::SwapChain* live = layer().swapChain;
  filament::Renderer* renderer = layer().renderer;
  struct Case {
    bool scene;
    uint32_t width, height;
  };
  const Case cases[] = {{false, 64, 32}, {true, 0, 32}, {true, 64, 0}, {true, 16385, 8}, {true, 8, 16385},
                        {true, 4294967295u, 4294967295u}};
  for (const Case& c : cases) {
    if (c.scene) openRedScene();
    const std::string path = png("refused.png");
    EXPECT_EQ(engine->renderCurrentSceneHeadless(c.width, c.height, path), 0u) << c.width << " x " << c.height;
    EXPECT_EQ(layer().swapChain, live);
    EXPECT_EQ(layer().renderer, renderer);
    EXPECT_FALSE(fs::exists(path));
    uint32_t w = 0, h = 0;
    viewportSize(&w, &h);
    EXPECT_EQ(w, 16u);
    EXPECT_EQ(h, 16u);
  }
}

TEST_F(Headless3D, TheLiveSwapChainViewportAndDensityComeBackAndKeepDrawing) {
  const SceneId scene = openRedScene();
  addGreenTopHalf(scene);
  createSwapChainHeadless(24, 12);  // stands for a view's swap chain in a window
  setViewport(24, 12);
  setDensityGL(2, 2);
  filament::SwapChain* live = layer().swapChain;
  filament::Renderer* renderer = layer().renderer;

  EXPECT_EQ(engine->renderCurrentSceneHeadless(64, 32, png("a.png")), 64u * 16u);
  EXPECT_EQ(layer().swapChain, live);
  EXPECT_EQ(layer().renderer, renderer);
  uint32_t w = 0, h = 0;
  viewportSize(&w, &h);
  EXPECT_EQ(w, 24u);
  EXPECT_EQ(h, 12u);
  EXPECT_FLOAT_EQ(layer().densityX, 2);
  EXPECT_EQ(layer().currentScene->view->getViewport().width, 24u);

  // The view's pair still draws: a read-back at its size.
  std::vector<uint8_t> pixels(24 * 12 * 4, 0);
  bool began = false;
  for (int attempt = 0; attempt < 200 && !began; ++attempt) began = beginFrame();
  ASSERT_TRUE(began);
  render_to_offscreen(5000, pixels.data());
  finishPendingWork();
  EXPECT_EQ(pixels[1], 0) << "bottom row: the sky";
  EXPECT_EQ(pixels[0], 255);
  // A second headless render right after finds the same scene and counts the same.
  EXPECT_EQ(engine->renderCurrentSceneHeadless(64, 32, png("b.png")), 64u * 16u);
}

TEST_F(Headless3D, WithoutALiveViewNoSwapChainIsLeftBehind) {
  addGreenTopHalf(openRedScene());
  EXPECT_EQ(engine->renderCurrentSceneHeadless(32, 32, png("c.png")), 32u * 16u);
  EXPECT_FALSE(hasSwapChain());
}

TEST_F(Headless3D, AfterAViewDrewLaterTimesNeverFeedNegativeTime) {
  static std::vector<float> dts;
  dts.clear();
  layer().hooks.applyGlbAnimations = [](float dt) { dts.push_back(dt); };
  layer().hooks.physicsStep = [](float dt) { dts.push_back(dt); };
  openRedScene();
  layer().lastTime = 5'000'000;  // a view drew at the media clock's time
  EXPECT_EQ(engine->renderCurrentSceneHeadless(16, 16, png("d.png")), 0u);
  EXPECT_EQ(engine->renderCurrentSceneHeadless(16, 16, png("e.png")), 0u);
  ASSERT_FALSE(dts.empty());
  for (float dt : dts) EXPECT_GE(dt, 0.0f);

  // The read-back on its own: a time before the last one advances the animations by nothing.
  dts.clear();
  createSwapChainHeadless(8, 8);
  setViewport(8, 8);
  layer().lastTime = 1000;
  std::vector<uint8_t> pixels(8 * 8 * 4);
  bool began = false;
  for (int attempt = 0; attempt < 200 && !began; ++attempt) began = beginFrame();
  ASSERT_TRUE(began);
  render_to_offscreen(16, pixels.data());
  finishPendingWork();
  EXPECT_EQ(dts, std::vector<float>{0.0f});
}

}  // namespace
}  // namespace creator3d::test
