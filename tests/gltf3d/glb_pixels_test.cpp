// Real pixels under X: models whose images gltfio 1.9 cannot decode (KTX2, a broken PNG) load,
// clone and draw with their material colour; a PNG-textured model draws through its texture;
// every primitive mode draws, strips, loops and fans as the lists they stand for; accessors
// without a buffer view draw what their sparse data says.
#include "glb_builder.h"
#include "glb_damage.h"
#include "layer_fixture.h"

#include <filament/Engine.h>

#include <chrono>
#include <cstdlib>
#include <optional>
#include <thread>

namespace creator3d::test {
namespace {

struct Pixel {
  int r, g, b;
};

class GlbPixels : public ::testing::Test {
 protected:
  static constexpr uint32_t kSide = 64;

  void SetUp() override {
    unsetenv("VANTREL_3D_BACKEND");
    resetLayer();
    init();
    ASSERT_TRUE(hasEngine()) << "these tests need an X display (DISPLAY)";
    initGlbSupport(nullptr, 0);
    scene = createScene();
    attachCameraToScene(scene, makeEntity());
    setViewport(kSide, kSide);
    openScene(scene);
    setCameraProjection(scene, 90, 0.1f, 100);
    setSkybox(scene, 0x000000);
    createSwapChainHeadless(kSide, kSide);
    setDensityGL(1, 1);
  }
  void TearDown() override { resetLayer(); }

  EntityId place(const gltf_fixture::Model& model, float x, float y) {
    const std::vector<uint8_t> bytes = gltf_fixture::build(model);
    const EntityId root = loadGlb(bytes.data(), static_cast<int32_t>(bytes.size()));
    if (root == 0) return 0;
    setPosition(root, x, y, -1);
    addEntityToScene(scene, root);
    return root;
  }

  // Rows from the top; the read-back delivers them from the bottom.
  std::vector<uint8_t> frame() {
    std::vector<uint8_t> bytes(size_t{kSide} * kSide * 4, 0);
    int64_t time = 0;
    for (int rendered = 0, attempt = 0; attempt < 400 && rendered < 6; ++attempt) {
      if (beginFrame()) {
        time += 16;
        if (++rendered == 6) {
          render_to_offscreen(time, bytes.data());
        } else {
          render(time);
        }
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
      }
    }
    layer().engine->flushAndWait();
    return bytes;
  }
  std::vector<uint8_t> alone(const gltf_fixture::Model& model);
  static Pixel at(const std::vector<uint8_t>& bytes, uint32_t x, uint32_t y) {
    const uint8_t* p = &bytes[(size_t{kSide - 1 - y} * kSide + x) * 4];
    return {p[0], p[1], p[2]};
  }

  SceneId scene = 0;
};

void expectColour(Pixel pixel, int r, int g, int b, const char* what) {
  EXPECT_NEAR(pixel.r, r, 3) << what;
  EXPECT_NEAR(pixel.g, g, 3) << what;
  EXPECT_NEAR(pixel.b, b, 3) << what;
}

TEST_F(GlbPixels, ModelsWithUndecodableImagesDrawWithTheirFactorsAndClone) {
  using gltf_fixture::Image;
  // At depth 1 the view spans -1 to 1: each triangle (1 wide) sits in its own quarter.
  const EntityId ktx2 = place({.image = Image::Ktx2, .colour = {1, 0, 0, 1}}, -0.5f, 0.5f);
  const EntityId broken = place({.image = Image::BrokenPng, .colour = {0, 0, 1, 1}}, 0.5f, 0.5f);
  const EntityId textured = place({.image = Image::Png, .colour = {0, 1, 0, 1}}, -0.5f, -0.5f);
  ASSERT_NE(ktx2, 0u);
  ASSERT_NE(broken, 0u);
  ASSERT_NE(textured, 0u);
  const EntityId clone = cloneEntity(ktx2);
  ASSERT_NE(clone, 0u);
  setPosition(clone, 0.5f, -0.5f, -1);
  const std::vector<uint8_t> image = frame();
  // Each triangle's centre of mass: a sixth of its height above its node's origin.
  expectColour(at(image, 16, 16), 255, 0, 0, "KTX2 model: its factor");
  expectColour(at(image, 48, 16), 0, 0, 255, "broken PNG model: its factor");
  expectColour(at(image, 16, 48), 0, 255, 0, "PNG texture (white) times its factor");
  expectColour(at(image, 48, 48), 255, 0, 0, "the clone of the KTX2 model");
  expectColour(at(image, 32, 2), 0, 0, 0, "background");
}

TEST_F(GlbPixels, CullingFollowsTheSwitchForTheWholeInstance) {
  // The model declares its bounds far to the side: with culling on it is never drawn.
  const EntityId root = place({.colour = {1, 1, 0, 1}, .boundsShift = 40}, 0, 0.25f);
  ASSERT_NE(root, 0u);
  expectColour(at(frame(), 32, 32), 0, 0, 0, "culled by its declared bounds");
  setGlbCulling(root, false);
  expectColour(at(frame(), 32, 32), 255, 255, 0, "drawn with culling off");
  setGlbCulling(root, true);
  expectColour(at(frame(), 32, 32), 0, 0, 0, "culled again");
}

size_t litPixels(const std::vector<uint8_t>& bytes) {
  size_t lit = 0;
  for (size_t i = 0; i < bytes.size(); i += 4) lit += bytes[i] + bytes[i + 1] + bytes[i + 2] > 30 ? 1 : 0;
  return lit;
}

// The frame showing only this model, placed at the centre.
std::vector<uint8_t> GlbPixels::alone(const gltf_fixture::Model& model) {
  const EntityId root = place(model, 0, 0);
  EXPECT_NE(root, 0u);
  std::vector<uint8_t> image = frame();
  if (root != 0) removeEntityFromScene(scene, root);
  return image;
}

TEST_F(GlbPixels, EveryPrimitiveModeDrawsItsPointsLinesOrTriangles) {
  using gltf_fixture::Model;
  const std::vector<float> square = gltf_fixture::squareCorners();
  const std::vector<float> stripOrder = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, -0.5f, 0.5f, 0, 0.5f, 0.5f, 0};
  const Model filled = {.positions = square, .mode = 4, .indices = {0, 1, 2, 0, 2, 3}};
  struct Case {
    const char* name;
    Model model;
    // The same drawn as a list; none: nothing to compare with.
    std::optional<Model> list;
  } cases[] = {
      {"points", {.positions = square, .mode = 0}, std::nullopt},
      {"lines", {.positions = square, .mode = 1}, std::nullopt},
      {"triangles", filled, std::nullopt},
      {"line strip", {.positions = square, .mode = 3}, Model{.positions = square, .mode = 1, .indices = {0, 1, 1, 2, 2, 3}}},
      {"line loop", {.positions = square, .mode = 2},
       Model{.positions = square, .mode = 1, .indices = {0, 1, 1, 2, 2, 3, 3, 0}}},
      {"indexed line loop", {.positions = square, .mode = 2, .indices = {3, 1, 0}},
       Model{.positions = square, .mode = 1, .indices = {3, 1, 1, 0, 0, 3}}},
      {"triangle strip", {.positions = stripOrder, .mode = 5}, filled},
      {"indexed triangle strip", {.positions = square, .mode = 5, .indices = {0, 1, 3, 2}}, filled},
      {"triangle fan", {.positions = square, .mode = 6}, filled},
      {"indexed triangle fan", {.positions = square, .mode = 6, .indices = {1, 2, 3, 0}}, filled},
  };
  for (const Case& c : cases) {
    const std::vector<uint8_t> image = alone(c.model);
    EXPECT_GT(litPixels(image), 0u) << c.name;
    if (c.list) {
      EXPECT_TRUE(image == alone(*c.list)) << c.name << ": " << litPixels(image) << " pixels drawn";
    }
  }
  EXPECT_EQ(litPixels(alone(filled)), 32u * 32u) << "the square covers the middle quarter of the view";
}

TEST_F(GlbPixels, AccessorsWithoutABufferViewDrawWhatTheirDataSays) {
  const gltf_fixture::Model walking = {.nodes = 2, .animations = {{"Walk", 1}}};
  const std::vector<uint8_t> plain = alone(walking);
  ASSERT_GT(litPixels(plain), 0u);
  for (const gltf_fixture::Damage& oddity : gltf_fixture::repairedOddities()) {
    if (oddity.name.find("sparse data without a view") == std::string::npos) continue;
    EXPECT_TRUE(alone(oddity.model) == plain) << oddity.name;
  }
}

}  // namespace
}  // namespace creator3d::test
