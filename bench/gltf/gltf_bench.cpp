// 1. applyGlbAnimations over 500 playing instances of a 20-node animated model against calling
//    each instance's Animator directly with the same times.
// 2. Loading a 1 MB model (geometry and a 512 x 512 PNG) through `_creator.createGlb` in a
//    script world, answer included, against gltfio's loaders called directly.
// 3. The resident memory of a process that loads a 48 MiB model through `_creator.createGlb` as
//    an exporter writes it ("asset" first, indented), against the same model written compact
//    with sorted keys, and against gltfio's loaders called directly on the compact one: the peak
//    and what stays once the load is done, each load in a process of its own.
// 4. Frames of a full scene of enemies (90 alive of a 21-node model, each of 20 nodes drawing one
//    triangle: 720 KiB of the 768 KiB a frame may record) in which one enemy is spawned by
//    cloneEntity and the oldest destroyed each frame, against the same frames spawning and
//    destroying one with gltfio's loaders directly. Counters: each side's frame times in
//    milliseconds ("layer_ms_min", "layer_ms_median", "bare_ms_min", "bare_ms_median"), the
//    ratios, and "ledger_waits": how often the engine's count waited on the driver for room in
//    all the layer's frames.
// All on the no-op backend; in 2, each side's loads start with the engine's command queue run,
// outside the measure, and the sides take turns at going first. Counters: "ratio_min" and
// "ratio_median" are layer (or bridge) time (or memory) over bare time (or memory) across
// rounds, each round measuring every side.

#include "creator3d.h"
#include "creator_bench_world.h"
#include "engine_ledger.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "glb_builder.h"
#include "glb/glb_state.h"
#include "platform/main_loop.h"
#include "services/buffers.h"

#include <benchmark/benchmark.h>

#include "child_figures.h"
#include <malloc.h>
#include <nlohmann/json.hpp>
#include <unistd.h>
#include <filament/Scene.h>
#include <gltfio/Animator.h>
#include <gltfio/AssetLoader.h>
#include <gltfio/FilamentAsset.h>
#include <gltfio/FilamentInstance.h>
#include <gltfio/MaterialProvider.h>
#include <gltfio/ResourceLoader.h>
#include <utils/EntityManager.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kInstances = 500;
constexpr int kFramesPerRound = 20;
constexpr float kDt = 1.0f / 60;
constexpr int kRounds = 9;
constexpr int kLoadsPerRound = 8;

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
    // The model goes with its root, as the bare load's asset goes.
    creator3d::destroyEntity(static_cast<creator3d::EntityId>(
        JSValueToNumber(world.context, vantrel::evaluateScript(world.context, "loaded"), nullptr)));
  };
  // Each side starts from the same state: the commands of what went before run, outside the
  // measure (the driver then frees what the earlier loads held, and the first load after it
  // takes that memory from the system again). The sides take turns at going first.
  const auto measure = [&](const auto& load) {
    creator3d::layer().engine->flushAndWait();
    const auto start = Clock::now();
    for (int i = 0; i < kLoadsPerRound; ++i) load();
    return since(start);
  };
  const auto bareLoad = [&] { bare.load(model); };
  std::vector<double> ratios;
  for (auto _ : state) {
    ratios.clear();
    for (int round = 0; round < kRounds; ++round) {
      double bridgeSeconds = 0, bareSeconds = 0;
      if (round % 2 == 0) {
        bridgeSeconds = measure(viaBridge);
        bareSeconds = measure(bareLoad);
      } else {
        bareSeconds = measure(bareLoad);
        bridgeSeconds = measure(viaBridge);
      }
      ratios.push_back(bridgeSeconds / bareSeconds);
    }
  }
  report(state, ratios);
}

// --- 4: one enemy spawned and one destroyed each frame in a full scene ---

constexpr int kEnemiesAlive = 90;
constexpr int kSpawnFrames = 200;
constexpr int kSpawnRounds = 5;

// 21 nodes in a chain, the first 20 drawing one triangle with one material: 8 KiB a frame.
std::vector<uint8_t> enemyModel() {
  return gltf_fixture::build({.nodes = 21, .edit = [](nlohmann::json& document) {
                                for (int node = 1; node < 20; ++node) document["nodes"][node]["mesh"] = 0;
                              }});
}

void BM_SpawnAndDestroyOneEnemyAFrame(benchmark::State& state) {
  World world;
  creator3d::createSwapChainHeadless(64, 64);
  creator3d::setViewport(64, 64);
  creator3d::SceneId scene = 0;
  creator3d::currentSceneId(&scene);
  creator3d::attachCameraToScene(scene, creator3d::createEntity());
  const std::vector<uint8_t> model = enemyModel();
  const creator3d::EntityId source = creator3d::loadGlb(model.data(), static_cast<int32_t>(model.size()));
  creator3d::addEntityToScene(scene, source);
  std::deque<creator3d::EntityId> alive;
  while (alive.size() + 1 < kEnemiesAlive) alive.push_back(creator3d::cloneEntity(source));
  filament::Scene& drawn = *creator3d::layer().scenes[scene]->scene;
  BareLoaders bare;
  std::deque<gltfio::FilamentAsset*> bareAlive;
  int64_t time = 1000;
  const auto frame = [&time] {
    time += 16;
    creator3d::updateFrame(time);
    if (creator3d::beginFrame()) creator3d::render(time);
  };
  const auto viaLayer = [&] {
    alive.push_back(creator3d::cloneEntity(source));
    creator3d::destroyEntity(alive.front());
    alive.pop_front();
  };
  const auto direct = [&] {
    gltfio::FilamentInstance* instance = nullptr;
    gltfio::FilamentAsset* asset =
        bare.assets->createInstancedAsset(model.data(), static_cast<uint32_t>(model.size()), &instance, 1);
    bare.resources->loadResources(asset);
    drawn.addEntities(asset->getEntities(), asset->getEntityCount());
    bareAlive.push_back(asset);
    if (bareAlive.size() > 1) {
      drawn.removeEntities(bareAlive.front()->getEntities(), bareAlive.front()->getEntityCount());
      bare.assets->destroyAsset(bareAlive.front());
      bareAlive.pop_front();
    }
  };
  std::vector<double> layerMs, bareMs, ratios;
  const auto frames = [&](const auto& spawn, std::vector<double>& times) {
    creator3d::finishPendingWork();
    std::vector<double> round;
    for (int f = 0; f < kSpawnFrames; ++f) {
      const auto start = Clock::now();
      spawn();
      frame();
      round.push_back(since(start) * 1000);
    }
    times.insert(times.end(), round.begin(), round.end());
    std::sort(round.begin(), round.end());
    return round[round.size() / 2];
  };
  const uint64_t waits = creator3d::ledgerWaits();
  for (auto _ : state) {
    for (int r = 0; r < kSpawnRounds; ++r) {
      double layerMedian = 0, bareMedian = 0;
      if (r % 2 == 0) {
        layerMedian = frames(viaLayer, layerMs);
        bareMedian = frames(direct, bareMs);
      } else {
        bareMedian = frames(direct, bareMs);
        layerMedian = frames(viaLayer, layerMs);
      }
      ratios.push_back(layerMedian / bareMedian);
    }
  }
  state.counters["ledger_waits"] = static_cast<double>(creator3d::ledgerWaits() - waits);
  for (gltfio::FilamentAsset* asset : bareAlive) {
    drawn.removeEntities(asset->getEntities(), asset->getEntityCount());
    bare.assets->destroyAsset(asset);
  }
  std::sort(layerMs.begin(), layerMs.end());
  std::sort(bareMs.begin(), bareMs.end());
  state.counters["layer_ms_min"] = layerMs.front();
  state.counters["layer_ms_median"] = layerMs[layerMs.size() / 2];
  state.counters["bare_ms_min"] = bareMs.front();
  state.counters["bare_ms_median"] = bareMs[bareMs.size() / 2];
  report(state, ratios);
}

// --- 3: memory, each load in a child process (the peak is a process's own) ---

constexpr const char* kMemoryChild = "--model-memory-child";
constexpr int kMemoryRounds = 5;
constexpr size_t kMemoryTriangles = 840000;  // 48 MiB of vertices

// A line of /proc/self/status in KiB ("VmHWM:", "VmRSS:").
long statusKiB(const char* field) {
  std::ifstream status("/proc/self/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind(field, 0) == 0) return std::strtol(line.c_str() + std::strlen(field), nullptr, 10);
  }
  return 0;
}

std::vector<uint8_t> readFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The child: one world, one load of the file through the bridge ("bridge") or gltfio ("direct"),
// then "<peak KiB> <settled KiB>" on standard output. The model stays loaded, its bytes held (in
// the byte store, or by the caller).
int memoryChild(const std::string& how, const std::string& path) {
  World world;
  std::vector<uint8_t> bytes = readFile(path);
  std::unique_ptr<BareLoaders> bare;
  gltfio::FilamentAsset* kept = nullptr;
  if (how == "direct") {
    bare = std::make_unique<BareLoaders>();
    gltfio::FilamentInstance* instance = nullptr;
    kept = bare->assets->createInstancedAsset(bytes.data(), static_cast<uint32_t>(bytes.size()), &instance, 1);
    bare->resources->loadResources(kept);
  } else {
    const int64_t buffer = vantrel::Buffers::adopt(std::move(bytes));  // as fetchLocal keeps them
    vantrel::evaluateScript(world.context, "var loaded = -1; _creator.createGlb(" + std::to_string(buffer) +
                                               ", function (root) { loaded = root; }, null);");
    platform::pumpMainLoopUntil(
        [&] { return vantrel::toText(world.context, vantrel::evaluateScript(world.context, "String(loaded)")) != "-1"; },
        std::chrono::seconds(60));
  }
  const long peak = statusKiB("VmHWM:");
  malloc_trim(0);
  std::printf("%ld %ld\n", peak, statusKiB("VmRSS:"));
  std::fflush(stdout);
  if (kept != nullptr) bare->assets->destroyAsset(kept);
  return 0;
}

struct Memory {
  double peak = 0;
  double settled = 0;
};

// This executable started as a child measuring one load.
Memory measureChild(const std::string& how, const std::string& path) {
  const auto figures = vantrel::bench::childFigures({kMemoryChild, how, path});
  if (!figures) return {};
  return {static_cast<double>(figures->first), static_cast<double>(figures->second)};
}

void writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void BM_ModelMemory48MiB(benchmark::State& state) {
  const std::vector<uint8_t> compact = gltf_fixture::build({.extraTriangles = kMemoryTriangles});
  const uint32_t jsonLength = compact[12] | compact[13] << 8 | compact[14] << 16 | uint32_t{compact[15]} << 24;
  const nlohmann::ordered_json sorted = nlohmann::ordered_json::parse(compact.begin() + 20, compact.begin() + 20 + jsonLength);
  nlohmann::ordered_json exporter;
  exporter["asset"] = sorted["asset"];
  for (const auto& [key, value] : sorted.items()) exporter[key] = value;
  const std::vector<uint8_t> indented = gltf_fixture::withJsonText(compact, exporter.dump(2));
  std::string folder = (std::filesystem::temp_directory_path() / "gltf-bench-XXXXXX").string();
  if (mkdtemp(folder.data()) == nullptr) {
    state.SkipWithError("no folder for the models");
    return;
  }
  const std::string compactPath = folder + "/compact.glb", indentedPath = folder + "/indented.glb";
  writeFile(compactPath, compact);
  writeFile(indentedPath, indented);
  state.counters["model_mib"] = static_cast<double>(compact.size()) / (1 << 20);
  std::vector<double> peakCompact, peakDirect, settledCompact, settledDirect, peaks, settled;
  for (auto _ : state) {
    for (int round = 0; round < kMemoryRounds; ++round) {
      const Memory exporterWritten = measureChild("bridge", indentedPath);
      const Memory compactWritten = measureChild("bridge", compactPath);
      const Memory direct = measureChild("direct", compactPath);
      if (compactWritten.peak == 0 || direct.peak == 0 || exporterWritten.peak == 0) {
        state.SkipWithError("a child measured nothing");
        break;
      }
      peakCompact.push_back(exporterWritten.peak / compactWritten.peak);
      peakDirect.push_back(exporterWritten.peak / direct.peak);
      settledCompact.push_back(exporterWritten.settled / compactWritten.settled);
      settledDirect.push_back(exporterWritten.settled / direct.settled);
      peaks.push_back(exporterWritten.peak / 1024);
      settled.push_back(exporterWritten.settled / 1024);
    }
  }
  std::filesystem::remove_all(folder);
  const auto add = [&state](const std::string& name, std::vector<double> values) {
    if (values.empty()) return;
    std::sort(values.begin(), values.end());
    state.counters[name + "_min"] = values.front();
    state.counters[name + "_median"] = values[values.size() / 2];
  };
  add("peak_ratio_vs_compact", peakCompact);
  add("peak_ratio_vs_direct", peakDirect);
  add("settled_ratio_vs_compact", settledCompact);
  add("settled_ratio_vs_direct", settledDirect);
  add("exporter_peak_mib", peaks);
  add("exporter_settled_mib", settled);
}

BENCHMARK(BM_Animate500InstancesOf20Nodes)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_Load1MBModel)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ModelMemory48MiB)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_SpawnAndDestroyOneEnemyAFrame)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace

int main(int argc, char** argv) {
  if (argc == 4 && std::strcmp(argv[1], kMemoryChild) == 0) return memoryChild(argv[2], argv[3]);
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
