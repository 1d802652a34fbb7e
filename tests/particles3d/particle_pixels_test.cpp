// Each render mode drawn by Filament's OpenGL backend (Mesa under Xvfb) with the particle test
// materials: red particles in front of a blue sky.
#include "layer_fixture.h"
#include "particles/particles_internal.h"

#include <filament/Engine.h>
#include <filament/MaterialInstance.h>

#include <chrono>
#include <cstdlib>
#include <functional>
#include <thread>

namespace creator3d::test {
namespace {

constexpr uint32_t kSide = 64;

struct Pixel {
  int r, g, b;
  bool red() const { return r > 200 && g < 60 && b < 60; }
  bool blue() const { return r < 60 && g < 60 && b > 200; }
};

class ParticlePixels : public ::testing::Test {
 protected:
  void SetUp() override {
    unsetenv("VANTREL_3D_BACKEND");
    resetLayer();
    init();
    ASSERT_TRUE(hasEngine()) << "these tests need an X display (DISPLAY)";
    scene_ = createScene();
    attachCameraToScene(scene_, makeEntity());
    setViewport(kSide, kSide);
    openScene(scene_);
    setCameraProjection(scene_, 90, 0.1f, 100);
    setSkybox(scene_, 0x0000FF);
  }
  void TearDown() override { resetLayer(); }

  // x from the left, y from the top.
  Pixel at(uint32_t x, uint32_t y) const {
    const uint8_t* p = &bytes_[(size_t{kSide - 1 - y} * kSide + x) * 4];
    return {p[0], p[1], p[2]};
  }

  bool anyRedNear(uint32_t cx, uint32_t cy, uint32_t radius) const {
    for (uint32_t y = cy - radius; y <= cy + radius; ++y)
      for (uint32_t x = cx - radius; x <= cx + radius; ++x)
        if (at(x, y).red()) return true;
    return false;
  }

  // Frames as the headless check renders them (each runs the update step), then one read-back.
  void renderFrames() {
    createSwapChainHeadless(kSide, kSide);
    setViewport(kSide, kSide);
    setDensityGL(1, 1);
    bytes_.assign(size_t{kSide} * kSide * 4, 0);
    int rendered = 0;
    for (int attempt = 0; attempt < 400 && rendered < 6; ++attempt) {
      if (beginFrame()) {
        time_ += 16;
        render(time_);
        ++rendered;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
      }
    }
    bool read = false;
    for (int attempt = 0; attempt < 400 && !read; ++attempt) {
      if (beginFrame()) {
        time_ += 16;
        render_to_offscreen(time_, bytes_.data());
        read = true;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(8));
      }
    }
    ASSERT_TRUE(read);
    layer().engine->flushAndWait();
  }

  // A red emitter 5 units in front of the camera holding one particle spawned at `shape`.
  EntityId redEmitter(filament::MaterialInstance* instance, float mode, float shapeX) {
    const EntityId entity = makeEntity();
    setPosition(entity, 0, 0, -5);
    addEntityToScene(scene_, entity);
    createParticleSystemWith(entity, instance, 10);
    const float records[] = {3,  1, 0, 2, 2, 100, 100, 15, 1, mode, 1, 4, 0, shapeX, 0, 0,
                             11, 9, 1, 0, 0, 1,   1,   0,  0, 1,    0};
    setParticleSystemConfig(entity, records, sizeof records / sizeof records[0]);
    spawnParticles(entity, 1);
    return entity;
  }

  filament::MaterialInstance* quadInstance(float ribbon) {
    filament::MaterialInstance* instance = adoptInstance(loadMaterial("test_particle_quads"));
    instance->setParameter("size", 2.0f);
    instance->setParameter("ribbon", ribbon);
    return instance;
  }

  SceneId scene_ = 0;
  int64_t time_ = 0;
  std::vector<uint8_t> bytes_;
};

TEST_F(ParticlePixels, PointsDrawAtTheParticle) {
  const EntityId entity = redEmitter(adoptInstance(loadMaterial("test_particle_points")), 0, 0);
  renderFrames();
  ParticleState state;
  ASSERT_TRUE(getParticleState(entity, &state));
  EXPECT_EQ(state.indexCount, 1u);
  EXPECT_TRUE(anyRedNear(kSide / 2, kSide / 2, 2)) << "a red point at the centre";
  EXPECT_TRUE(at(4, 4).blue() && at(kSide - 5, kSide / 2).blue()) << "sky elsewhere";
}

TEST_F(ParticlePixels, BillboardsFaceTheCamera) {
  const EntityId entity = redEmitter(quadInstance(0), 1, 0);
  renderFrames();
  // A 2-unit square at 5 units with a 90 degree view: about 13 pixels wide, centred.
  for (auto [x, y] : {std::pair{32u, 32u}, {27u, 27u}, {37u, 37u}, {27u, 37u}}) {
    EXPECT_TRUE(at(x, y).red()) << x << ", " << y;
  }
  for (auto [x, y] : {std::pair{32u, 44u}, {44u, 32u}, {20u, 32u}}) EXPECT_TRUE(at(x, y).blue()) << x << ", " << y;

  setVisible(entity, false);
  renderFrames();
  EXPECT_TRUE(at(32, 32).blue()) << "a hidden emitter draws nothing";
}

TEST_F(ParticlePixels, RibbonsRunFromTheParticleToTheEmitter) {
  const EntityId entity = redEmitter(quadInstance(1), 2, -2);
  renderFrames();
  ParticleState state;
  ASSERT_TRUE(getParticleState(entity, &state));
  EXPECT_EQ(state.indexCount, 6u);
  // From x = -2 to 0 at 5 units: pixels 19 to 32 across, 2 units (about 13 pixels) high.
  for (uint32_t x : {22u, 26u, 30u}) EXPECT_TRUE(at(x, 32).red()) << x;
  for (auto [x, y] : {std::pair{38u, 32u}, {26u, 42u}, {12u, 32u}}) EXPECT_TRUE(at(x, y).blue()) << x << ", " << y;
}

}  // namespace
}  // namespace creator3d::test
