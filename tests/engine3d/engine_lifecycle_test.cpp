// The engine's start, teardown and a second start.
#include "layer_fixture.h"

#include <string>
#include <vector>

namespace creator3d::test {
namespace {

// Names of the hooks called, in the order called; a function-local static, because the hooks are
// captureless lambdas that can reach only globals.
std::vector<std::string>& calls() {
  static std::vector<std::string> list;
  return list;
}

class Lifecycle : public NoopLayer {
 protected:
  // The hooks are replaced after NoopLayer::SetUp has already called init, so the fixture's own
  // engine start is not recorded and each test's list starts empty.
  void SetUp() override {
    NoopLayer::SetUp();
    calls().clear();
    LayerHooks& hooks = layer().hooks;
    hooks.physicsInit = [] { calls().push_back("physicsInit"); };
    hooks.physicsShutdown = [] { calls().push_back("physicsShutdown"); };
    hooks.destroyColliders = [] { calls().push_back("destroyColliders"); };
    hooks.destroyGlbResources = [] { calls().push_back("destroyGlbResources"); };
    hooks.destroyRenderables = [] { calls().push_back("destroyRenderables"); };
  }
};

// init on a running engine first tears the old one down, physics shutdown first and renderables
// last, and only then starts the physics of the new engine.
TEST_F(Lifecycle, TeardownRunsInItsOrderAndASecondInitStartsThePhysicsAgain) {
  createScene();
  init();
  EXPECT_EQ(calls(), (std::vector<std::string>{"physicsShutdown", "destroyColliders", "destroyGlbResources",
                                               "destroyRenderables", "physicsInit"}));
  EXPECT_TRUE(hasEngine());
  calls().clear();
  destroyEngine();
  EXPECT_FALSE(hasEngine());
  // destroyEngine alone runs the four teardown hooks and no physicsInit.
  EXPECT_EQ(calls().size(), 4u);
  destroyEngine();  // nothing left to tear down
  EXPECT_EQ(calls().size(), 4u);
}

// Scene ids count from zero within an engine: init empties the scene list, so the next id is 0
// again.
TEST_F(Lifecycle, IdsRestartAtZeroAfterASecondInit) {
  EXPECT_EQ(createScene(), 0u);
  EXPECT_EQ(createScene(), 1u);
  EXPECT_EQ(createScene(), 2u);
  init();
  EXPECT_EQ(sceneCount(), 0u);
  EXPECT_EQ(createScene(), 0u);
  EXPECT_EQ(createScene(), 1u);
}

// Brings up a swap chain, an open, updated and warmed scene, and entries at key 7 in each of the
// null scene's maps, then checks that init clears every one of them; with no swap chain left
// beginFrame fails, and with no warm view pending warmSceneReady reports true.
TEST_F(Lifecycle, ASecondInitForgetsTheOldFrame) {
  createSwapChainHeadless(16, 16);
  const SceneId scene = createScene();
  attachCameraToScene(scene, makeEntity());
  openScene(scene);
  updateFrame(1000);
  ASSERT_TRUE(warmScene(scene));
  layer().nullScene.animations[7] = PlayingAnimation{7};
  layer().nullScene.colliders[7] = SphereCollider{};
  layer().nullScene.particleSystems[7] = ParticleSystem{7};

  init();
  const LayerState& state = layer();
  EXPECT_EQ(state.currentScene, nullptr);
  EXPECT_EQ(state.swapChain, nullptr);
  EXPECT_EQ(state.renderer, nullptr);
  EXPECT_EQ(state.lastTime, 0);
  EXPECT_FALSE(state.frameUpdated);
  EXPECT_EQ(state.warm.fence, nullptr);
  EXPECT_EQ(state.warm.view, nullptr);
  EXPECT_TRUE(state.nullScene.animations.empty());
  EXPECT_TRUE(state.nullScene.colliders.empty());
  EXPECT_TRUE(state.nullScene.particleSystems.empty());
  EXPECT_FALSE(beginFrame());
  EXPECT_TRUE(warmSceneReady());
}

// Swap chain and renderer are made and dropped as a pair: a second createSwapChainHeadless gives a
// different chain with a renderer still present, destroySwapChain nulls both, and a width of 0
// makes neither.
TEST_F(Lifecycle, ANewSwapChainReplacesTheWholePair) {
  createSwapChainHeadless(16, 16);
  const auto* firstChain = layer().swapChain;
  createSwapChainHeadless(32, 8);
  EXPECT_NE(layer().swapChain, nullptr);
  EXPECT_NE(layer().renderer, nullptr);
  EXPECT_NE(layer().swapChain, firstChain);
  destroySwapChain();
  EXPECT_EQ(layer().swapChain, nullptr);
  EXPECT_EQ(layer().renderer, nullptr);
  EXPECT_FALSE(beginFrame());
  createSwapChainHeadless(0, 16);  // no target of no size
  EXPECT_EQ(layer().swapChain, nullptr);
}

}  // namespace
}  // namespace creator3d::test
