// Without an engine every function does nothing and answers 0, false or zeros.
#include "layer_fixture.h"

namespace creator3d::test {
namespace {

class WithoutEngine : public ::testing::Test {
 protected:
  // Resetting in both SetUp and TearDown means the test starts without an engine and leaves none
  // behind for later tests.
  void SetUp() override { resetLayer(); }
  void TearDown() override { resetLayer(); }
};

// Counts calls of the update function; with no engine nothing calls it, so it stays 0.
int updates = 0;

TEST_F(WithoutEngine, EveryFunctionDoesNothingAndAnswersNeutrally) {
  ASSERT_FALSE(hasEngine());
  setUpdateFuncs([](float) { ++updates; }, nullptr);
  createSwapChainHeadless(64, 64);
  createSwapChain(reinterpret_cast<void*>(0x1));
  EXPECT_FALSE(beginFrame());
  updateFrame(16);
  render(16);
  // Filled with 7 first, so the check below proves the offscreen render left the buffer untouched.
  uint8_t pixels[16] = {7, 7, 7, 7};
  render_to_offscreen(32, pixels);
  EXPECT_EQ(pixels[0], 7);
  destroySwapChain();
  EXPECT_EQ(createScene(), 0u);
  EXPECT_EQ(sceneCount(), 0u);
  openScene(0);
  SceneId current;
  EXPECT_FALSE(currentSceneId(&current));
  closeScene();
  setViewport(100, 100);
  setDensityGL(2, 2);
  attachCameraToScene(0, 1);
  setCameraProjection(0, 45, 0.1f, 10);
  EXPECT_EQ(getCameraFov(0, 0), 0);
  // Filled with 9 first, so reading zeros proves the function wrote zeros instead of leaving the
  // buffer alone.
  float out[3] = {9, 9, 9};
  getCameraViewDirection(0, 1, 1, out);
  EXPECT_EQ(out[0], 0);
  EXPECT_EQ(out[1], 0);
  EXPECT_EQ(out[2], 0);
  EXPECT_EQ(projectionScale(), 0);
  setMultiSampleAntiAliasing(0, true, 4);
  setBloomOptions(0, true, 1, 1);
  setSkybox(0, 0xFF0000);
  const uint8_t bytes[4] = {1, 2, 3, 4};
  createIblLight(0, bytes, 4, 1000);
  createSunLight(1, 0, -1, 0, 1000, 0xFFFFFF, 1);
  addEntityToScene(0, 1);
  removeEntityFromScene(0, 1);
  EXPECT_FALSE(warmScene(0));
  EXPECT_TRUE(warmSceneReady());
  destroyEngine();
  EXPECT_EQ(updates, 0);
  // Physics support is answered true even when there is no engine.
  EXPECT_TRUE(creatorHasPhysics());
}

}  // namespace
}  // namespace creator3d::test
