// 1. applyGlbAnimations over 500 playing instances of a 20-node animated model against calling
//    each instance's Animator directly with the same times.
// 2. Loading a 1 MB model (geometry and a 512 x 512 PNG) through `_creator.createGlb` in a
//    script world, answer included, against gltfio's loaders called directly.
// Both on the no-op backend. Counters: "ratio_min" and "ratio_median" are layer (or bridge) time
// over bare time across rounds, each round measuring both sides.

#include "creator3d.h"
#include "creator_bench_world.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "glb_builder.h"
#include "glb_state.h"
#include "platform/main_loop.h"
#include "services/buffers.h"

#include <benchmark/benchmark.h>
#include <gltfio/Animator.h>
#include <gltfio/AssetLoader.h>
#include <gltfio/FilamentAsset.h>
#include <gltfio/FilamentInstance.h>
#include <gltfio/MaterialProvider.h>
#include <gltfio/ResourceLoader.h>
#include <utils/EntityManager.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInstances = 500;
constexpr int kFramesPerRound = 20;
constexpr float kDt = 1.0f / 60;
constexpr int kRounds = 9;
constexpr int kLoadsPerRound = 3;

double since(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

void report(benchmark::State& state, std::vector<double> ratios) {
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
}

// A world with the bridge, an engine with glTF support and an open scene.
struct World : CreatorBenchWorld {
  World() {
    vantrel::evaluateScript(context, "_creator.createEngine(['uberarchive']); var scene = _creator.createScene();"
                                     "_creator.openScene(scene);");
  }
};

void BM_Animate500InstancesOf20Nodes(benchmark::State& state) {
  World world;
  const std::vector<uint8_t> model = gltf_fixture::build({.nodes = 20, .animations = {{"Walk", 2}}});
  std::vector<creator3d::EntityId> roots;
  std::vector<gltfio::Animator*> animators;
  creator3d::SceneId scene = 0;
  creator3d::currentSceneId(&scene);
  const creator3d::EntityId first = creator3d::loadGlb(model.data(), static_cast<int32_t>(model.size()));
  roots.push_back(first);
  while (roots.size() < kInstances) roots.push_back(creator3d::cloneEntity(first));
  for (creator3d::EntityId root : roots) {
    creator3d::addEntityToScene(scene, root);
    creator3d::setAnimation(root, true, 0, 1);
    animators.push_back(creator3d::glbAnimatorOf(root));
  }
  std::vector<float> times(animators.size(), 0);
  const auto bare = [&] {
    for (size_t i = 0; i < animators.size(); ++i) {
      times[i] += kDt;
      if (times[i] >= 2) times[i] -= 2;
      animators[i]->applyAnimation(0, times[i]);
      animators[i]->updateBoneMatrices();
    }
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    ratios.clear();
    for (int round = 0; round < kRounds; ++round) {
      auto start = Clock::now();
      for (int f = 0; f < kFramesPerRound; ++f) creator3d::applyGlbAnimations(kDt);
      const double layerSeconds = since(start);
      start = Clock::now();
      for (int f = 0; f < kFramesPerRound; ++f) bare();
      ratios.push_back(layerSeconds / since(start));
    }
  }
  report(state, ratios);
}

// gltfio's own loaders on the same engine, as a program without the layer would use them.
struct BareLoaders {
  BareLoaders() {
    filament::Engine* engine = creator3d::layer().engine;
    provider = gltfio::createUbershaderLoader(engine);
    gltfio::AssetConfiguration config{};
    config.engine = engine;
    config.materials = provider;
    config.names = creator3d::layer().ncm.get();
    config.entities = &utils::EntityManager::get();
    assets = gltfio::AssetLoader::create(config);
    gltfio::ResourceConfiguration resourceConfig{};
    resourceConfig.engine = engine;
    resourceConfig.normalizeSkinningWeights = true;
    resources = new gltfio::ResourceLoader(resourceConfig);
  }
  ~BareLoaders() {
    delete resources;
    gltfio::AssetLoader::destroy(&assets);
    provider->destroyMaterials();
    delete provider;
  }
  void load(const std::vector<uint8_t>& bytes) {
    gltfio::FilamentInstance* instance = nullptr;
    gltfio::FilamentAsset* asset =
        assets->createInstancedAsset(bytes.data(), static_cast<uint32_t>(bytes.size()), &instance, 1);
    resources->loadResources(asset);
    benchmark::DoNotOptimize(instance->getRoot());
    assets->destroyAsset(asset);
  }
  gltfio::MaterialProvider* provider = nullptr;
  gltfio::AssetLoader* assets = nullptr;
  gltfio::ResourceLoader* resources = nullptr;
};

// The layer keeps every asset until the engine goes; the benchmark lets its loads go at once.
void forgetLoadedAssets() {
  creator3d::GlbState& glb = creator3d::glbState();
  for (gltfio::FilamentAsset* asset : glb.glbAssetsVec) glb.assetsLoader->destroyAsset(asset);
  glb.glbAssetsVec.clear();
  glb.glbSources.clear();
  glb.glbInstances.clear();
  glb.glbAssets.clear();
}

void BM_Load1MBModel(benchmark::State& state) {
  World world;
  BareLoaders bare;
  gltf_fixture::Model spec{.nodes = 4, .animations = {{"Walk", 1}}, .image = gltf_fixture::Image::Png};
  spec.imageSide = 512;        // 0.79 MB of stored PNG
  spec.extraTriangles = 4000;  // 0.24 MB of geometry
  const std::vector<uint8_t> model = gltf_fixture::build(spec);
  state.counters["model_bytes"] = static_cast<double>(model.size());
  const int64_t buffer = vantrel::Buffers::putBuffer(model);
  const std::string script = "var loaded = -1; _creator.createGlb(" + std::to_string(buffer) +
                             ", function (root) { loaded = root; }, null);";
  const auto viaBridge = [&] {
    vantrel::evaluateScript(world.context, script);
    platform::pumpMainLoopUntil(
        [&] {
          return vantrel::toText(world.context, vantrel::evaluateScript(world.context, "String(loaded)")) != "-1";
        },
        std::chrono::seconds(30));
    forgetLoadedAssets();
  };
  std::vector<double> ratios;
  for (auto _ : state) {
    ratios.clear();
    for (int round = 0; round < kRounds; ++round) {
      auto start = Clock::now();
      for (int i = 0; i < kLoadsPerRound; ++i) viaBridge();
      const double bridgeSeconds = since(start);
      start = Clock::now();
      for (int i = 0; i < kLoadsPerRound; ++i) bare.load(model);
      ratios.push_back(bridgeSeconds / since(start));
    }
  }
  report(state, ratios);
}

BENCHMARK(BM_Animate500InstancesOf20Nodes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load1MBModel)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

BENCHMARK_MAIN();
