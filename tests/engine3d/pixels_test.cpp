// Real pixels from Filament's OpenGL backend (Mesa under Xvfb): read-back size and row order,
// skybox colours, a lit surface under the sun and the image-based light, bloom and MSAA.
#include "layer_fixture.h"

#include <filament/Engine.h>
#include <filament/MaterialInstance.h>
#include <math/mat4.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <thread>

namespace creator3d::test {
namespace {

// Channels are ints so EXPECT_NEAR can compare them with a tolerance without uint8_t arithmetic.
struct Pixel {
  int r, g, b, a;
};

// Frames rows from the bottom up, as the read-back delivers them.
class Image {
 public:
  // The bytes hold width * height RGBA quadruples, bottom row first.
  Image(uint32_t width, uint32_t height, std::vector<uint8_t> bytes)
      : width_(width), height_(height), bytes_(std::move(bytes)) {}
  // x from the left, y from the top of the image.
  Pixel at(uint32_t x, uint32_t y) const {
    // Flips y. In a 64x32 image, the top row y = 0 is row 31 from the bottom, at byte offset (31 *
    // 64 + x) * 4.
    const uint8_t* p = &bytes_[(size_t{height_ - 1 - y} * width_ + x) * 4];
    return {p[0], p[1], p[2], p[3]};
  }
  // For even sizes this is the pixel just right of and below the exact centre, e.g. (8, 8) of
  // 16x16.
  Pixel centre() const { return at(width_ / 2, height_ / 2); }

 private:
  uint32_t width_, height_;
  std::vector<uint8_t> bytes_;
};

// Alpha is not compared. The tolerance applies to each channel on its own.
void expectColour(Pixel pixel, int r, int g, int b, int tolerance, const std::string& what) {
  EXPECT_NEAR(pixel.r, r, tolerance) << what;
  EXPECT_NEAR(pixel.g, g, tolerance) << what;
  EXPECT_NEAR(pixel.b, b, tolerance) << what;
}

// Unlike NoopLayer, this builds a real engine. The backend variable is removed, so init chooses
// without it.
class Pixels : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VANTREL_3D_BACKEND");
    resetLayer();
    init();
    // An ASSERT in SetUp skips the test body when no engine came up.
    ASSERT_TRUE(hasEngine()) << "these tests need an X display (DISPLAY)";
  }
  void TearDown() override { resetLayer(); }

  // A scene seen by a camera at the origin looking down -Z with a 90 degree vertical view.
  SceneId openCameraScene(uint32_t width, uint32_t height, float fov = 90) {
    // The viewport is set and the scene opened before setCameraProjection, so the projection is
    // applied at once rather than only stored.
    const SceneId scene = createScene();
    attachCameraToScene(scene, makeEntity());
    setViewport(width, height);
    openScene(scene);
    setCameraProjection(scene, fov, 0.1f, 100);
    return scene;
  }

  // The application shell's headless check: warm-up frames, one read-back, drain frames.
  Image renderHeadless(uint32_t width, uint32_t height) {
    createSwapChainHeadless(width, height);
    setViewport(width, height);
    setDensityGL(1, 1);
    // This is the exact image size; the vector adds 64 guard bytes after it.
    const size_t size = size_t{width} * height * 4;
    std::vector<uint8_t> bytes(size + 64, 0xA5);  // bytes past the image must stay untouched
    int64_t time = 0;
    // beginFrame can refuse a frame, so there are up to 200 attempts with an 8 ms pause each to
    // reach the wanted count. The time advances by 16 only for rendered frames.
    const auto frames = [&](int wanted) {
      int rendered = 0;
      for (int attempt = 0; attempt < 200 && rendered < wanted; ++attempt) {
        if (beginFrame()) {
          time += 16;
          render(time);
          ++rendered;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
      }
    };
    // Eight warm-up frames come before the read-back and six after it to drain.
    frames(8);
    bool read = false;
    // Retries until one frame is accepted and rendered into bytes. If none is, read stays false
    // and the image keeps the 0xA5 fill.
    for (int attempt = 0; attempt < 200 && !read; ++attempt) {
      if (beginFrame()) {
        time += 16;
        render_to_offscreen(time, bytes.data());
        read = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
      }
    }
    EXPECT_TRUE(read);
    frames(6);
    // flushAndWait waits until the engine has run every queued command, so the read-back has
    // landed before the guard bytes and the image are checked.
    layer().engine->flushAndWait();
    for (size_t i = size; i < bytes.size(); ++i) EXPECT_EQ(bytes[i], 0xA5) << "byte " << i << " past the image";
    // Drops the guard bytes, so the Image holds exactly width * height * 4 bytes.
    bytes.resize(size);
    return Image(width, height, std::move(bytes));
  }

  // Loads the named material package, makes an instance the layer adopts, and sets its baseColor
  // parameter.
  filament::MaterialInstance* colourInstance(const char* material, filament::math::float3 colour) {
    filament::MaterialInstance* instance = adoptInstance(loadMaterial(material));
    instance->setParameter("baseColor", colour);
    return instance;
  }
};

TEST_F(Pixels, ReadBackHasTheViewportsSizeWithRowsFromTheBottom) {
  const SceneId scene = openCameraScene(64, 32);
  setSkybox(scene, 0xFF0000);
  // Green over the top half of the view (at depth 1 the view spans y from -1 to 1).
  addEntityToScene(scene, makeQuad(colourInstance("test_unlit", {0, 1, 0}), -3, 0, 3, 2, -1));
  const Image image = renderHeadless(64, 32);
  for (uint32_t x : {0u, 31u, 63u}) {
    expectColour(image.at(x, 0), 0, 255, 0, 1, "top row");
    expectColour(image.at(x, 15), 0, 255, 0, 1, "last row of the top half");
    expectColour(image.at(x, 16), 255, 0, 0, 1, "first row of the bottom half");
    expectColour(image.at(x, 31), 255, 0, 0, 1, "bottom row");
  }
  // The read-back is opaque: alpha is 255 inside the green region.
  EXPECT_EQ(image.at(5, 5).a, 255);
}

TEST_F(Pixels, SkyboxColoursReadBackExactly) {
  struct Case {
    uint32_t rgb;
    int r, g, b;
  };
  // Mid values such as 0x80 and 0x33 check that the byte read back equals the byte set, with no
  // tone change.
  const Case cases[] = {{0xFF0000, 255, 0, 0},     {0x00FF00, 0, 255, 0},     {0x0000FF, 0, 0, 255},
                        {0x808080, 128, 128, 128}, {0xFFFFFF, 255, 255, 255}, {0x336699, 0x33, 0x66, 0x99}};
  const SceneId scene = openCameraScene(16, 16);
  const Image fresh = renderHeadless(16, 16);
  // Rendered before any setSkybox. 0.1, 0.25 and 0.57 times 255 round to 26, 64 and 145.
  expectColour(fresh.centre(), 26, 64, 145, 1, "a new scene's own blue (0.1, 0.25, 0.57)");
  for (const Case& c : cases) {
    setSkybox(scene, c.rgb);
    const Image image = renderHeadless(16, 16);
    expectColour(image.centre(), c.r, c.g, c.b, 1, "skybox " + std::to_string(c.rgb));
    expectColour(image.at(0, 0), c.r, c.g, c.b, 1, "corner, skybox " + std::to_string(c.rgb));
  }
}

// Each case builds a fresh layer, so no sun or IBL lasts into the next case. Brightness is the sum
// of the centre pixel's three channels.
TEST_F(Pixels, ALitSurfaceUnderTheSunAndTheImageBasedLight) {
  const std::vector<uint8_t> ibl = readResource("ibl.ktx");
  struct Case {
    const char* what;
    float sunZ;  // the sun shines along (0, 0, sunZ): -1 onto the surface's face, +1 onto its back
    bool withIbl;
  };
  const Case cases[] = {{"sun on the face", -1, false}, {"sun behind", 1, false}, {"sun behind, with IBL", 1, true}};
  int brightness[3] = {};
  for (int i = 0; i < 3; ++i) {
    resetLayer();
    init();
    const SceneId scene = openCameraScene(32, 32);
    // A black sky, so only the lit surface adds colour.
    setSkybox(scene, 0x000000);
    filament::MaterialInstance* white = colourInstance("test_lit", {0.8f, 0.8f, 0.8f});
    white->setParameter("roughness", 0.8f);
    // The 10x10 quad at depth 2 fills the whole view, which spans -2..2 there.
    addEntityToScene(scene, makeQuad(white, -5, -5, 5, 5, -2));
    const EntityId sun = makeEntity();
    createSunLight(sun, 0, 0, cases[i].sunZ, 110000, 0xFFFFFF, 0);
    addEntityToScene(scene, sun);
    if (cases[i].withIbl) createIblLight(scene, ibl.data(), static_cast<int32_t>(ibl.size()), 30000);
    const Pixel centre = renderHeadless(32, 32).centre();
    brightness[i] = centre.r + centre.g + centre.b;
    if (i == 0) {  // a white light on a grey surface stays grey
      EXPECT_NEAR(centre.r, centre.g, 3) << cases[i].what;
      EXPECT_NEAR(centre.g, centre.b, 3) << cases[i].what;
    }
  }
  // 3 * 60 means an average channel above 60; 3 * 3 means an average below 3.
  EXPECT_GT(brightness[0], 3 * 60) << "the sun lights the face it shines on";
  EXPECT_LT(brightness[1], 3 * 3) << "a surface lit only from behind is dark";
  EXPECT_GT(brightness[2], brightness[1] + 3 * 10) << "the image-based light brightens what the sun misses";
  EXPECT_LT(brightness[2], brightness[0] + 3 * 255);
}

// Each combination gets a fresh layer. The yellow quad spans -0.5..0.5 at depth 1, the middle half
// of the 32x32 view (about pixels 8..23), so the centre is the square and (1, 1) is sky.
TEST_F(Pixels, BloomAndMultiSamplingLeaveColoursRight) {
  struct Case {
    bool bloom;
    uint8_t samples;
  };
  const Case cases[] = {{false, 1}, {true, 1}, {false, 4}, {true, 4}};
  for (const Case& c : cases) {
    resetLayer();
    init();
    const SceneId scene = openCameraScene(32, 32);
    setSkybox(scene, 0x336699);
    addEntityToScene(scene, makeQuad(colourInstance("test_unlit", {1, 1, 0}), -0.5f, -0.5f, 0.5f, 0.5f, -1));
    setBloomOptions(scene, c.bloom, 0.5f, 2);
    // Multi-sampling is switched on only for counts above 1, and the count is always passed along.
    setMultiSampleAntiAliasing(scene, c.samples > 1, c.samples);
    const Image image = renderHeadless(32, 32);
    const std::string what = std::string("bloom ") + (c.bloom ? "on" : "off") + ", samples " + std::to_string(c.samples);
    expectColour(image.centre(), 255, 255, 0, 2, what + ": the square");
    expectColour(image.at(1, 1), 0x33, 0x66, 0x99, 2, what + ": the sky");
  }
}

TEST_F(Pixels, MaterialsSeeTheProjectionScale) {
  // 64 pixels high: scale = 64 / (2 tan(fov / 2)); red shows scale / 1024 as linear light, which
  // reaches the screen sRGB-encoded: 0.5 as 188, 0.25 as 137.
  filament::MaterialInstance* early = adoptInstance(loadMaterial("test_scale"));
  // tan(fov / 2) = 1/16 gives scale 64 / (2 / 16) = 512, so red is 512 / 1024 = 0.5, which shows
  // as 188.
  const float fov512 = static_cast<float>(2 * std::atan(1.0 / 16) * 180 / M_PI);
  const SceneId scene = openCameraScene(64, 64, fov512);
  // Loaded after the projection is set, while early was loaded before it; both must show the same
  // scale.
  filament::MaterialInstance* late = adoptInstance(loadMaterial("test_scale"));
  // At depth 50 the view spans ±50/16 = ±3.125. The quads from -3 to 0 and 0 to 3 therefore cover
  // the left and right halves except a thin edge, and pixels 24 and 40 on row 32 fall inside them.
  addEntityToScene(scene, makeQuad(early, -3, -3, 0, 3, -50));
  addEntityToScene(scene, makeQuad(late, 0, -3, 3, 3, -50));
  EXPECT_NEAR(projectionScale(), 512, 0.1);
  Image image = renderHeadless(64, 64);
  expectColour(image.at(24, 32), 188, 255, 0, 1, "an instance made before the scale was published");
  expectColour(image.at(40, 32), 188, 255, 0, 1, "an instance made after");
  const float fov256 = static_cast<float>(2 * std::atan(1.0 / 8) * 180 / M_PI);
  // tan(fov / 2) = 1/8 gives scale 64 / (2 / 8) = 256, so red is 0.25, which shows as 137.
  setCameraProjection(scene, fov256, 0.1f, 100);  // 256: republished to both
  image = renderHeadless(64, 64);
  expectColour(image.at(24, 32), 137, 255, 0, 1, "republished");
  expectColour(image.at(40, 32), 137, 255, 0, 1, "republished");
}

}  // namespace
}  // namespace creator3d::test
