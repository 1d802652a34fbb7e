// Updating the world matrices of 100,000 entities in 12,500 chains of depth 8 after moving every
// root, through the engine (bulk positions, then the cached world matrix of every entity, as the
// renderer asks for it), against the same matrix products written as one flat loop over arrays.
// Counters: "ratio" is engine time over flat-loop time after moving the roots (aim: <= 3, as each
// query re-checks its whole chain: 36 link visits per chain of 8 against 8 products);
// "static_ratio" is the same with nothing moved, where the cache turns products into comparisons.

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <vector>

#include "c2d.h"
#include "mat23.h"
#include "tables.h"
#include "world_matrix.h"

namespace {

constexpr int kDepth = 8;
constexpr int kChains = 12500;
constexpr int kEntities = kDepth * kChains;

// The same hierarchy as plain arrays, parents before children.
struct FlatHierarchy {
  std::vector<float> x, y, rotation, scaleX, scaleY;
  std::vector<int32_t> parent;  // -1 for a root
  std::vector<engine2d::Mat23> world;

  void update() {
    for (size_t i = 0; i < parent.size(); ++i) {
      const engine2d::Mat23 local =
          engine2d::mat23FromTransform(x[i], y[i], rotation[i], scaleX[i], scaleY[i]);
      world[i] = parent[i] < 0 ? engine2d::mat23Multiply(engine2d::Mat23{}, local)
                               : engine2d::mat23Multiply(world[parent[i]], local);
    }
  }
};

struct Scene {
  std::vector<int32_t> ids;
  std::vector<int32_t> rootIds;
  std::vector<float> rootXY;
  FlatHierarchy flat;
  std::vector<size_t> flatRoots;
};

Scene buildScene() {
  engine2d::resetTables();
  Scene s;
  s.ids.reserve(kEntities);
  for (int chain = 0; chain < kChains; ++chain) {
    int32_t parent = 0;
    for (int level = 0; level < kDepth; ++level) {
      const int32_t e = c2dCreateEntity();
      const float x = level == 0 ? static_cast<float>(chain) : 3.0f;
      const float degrees = 5.0f * static_cast<float>(level);
      c2dSetPosition(e, x, 1.0f);
      c2dSetRotation(e, degrees);
      c2dSetScale(e, 1.01f, 0.99f);
      if (parent != 0) c2dSetParent(e, parent, false);
      if (level == 0) {
        s.rootIds.push_back(e);
        s.flatRoots.push_back(s.ids.size());
      }
      s.flat.x.push_back(x);
      s.flat.y.push_back(1.0f);
      s.flat.rotation.push_back(degrees * engine2d::kDegreesToRadians);
      s.flat.scaleX.push_back(1.01f);
      s.flat.scaleY.push_back(0.99f);
      s.flat.parent.push_back(level == 0 ? -1 : static_cast<int32_t>(s.ids.size()) - 1);
      s.ids.push_back(e);
      parent = e;
    }
  }
  s.flat.world.resize(s.ids.size());
  s.rootXY.resize(s.rootIds.size() * 2);
  return s;
}

template <typename F>
double secondsOf(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_WorldMatricesAgainstFlatLoop(benchmark::State& state) {
  Scene s = buildScene();
  float step = 0;
  auto moveRoots = [&] {
    step += 1.0f;
    for (size_t i = 0; i < s.rootIds.size(); ++i) {
      s.rootXY[2 * i] = static_cast<float>(i) + step;
      s.rootXY[2 * i + 1] = step;
    }
  };
  auto engineUpdate = [&] {
    c2dBulkSetPositions(s.rootIds.data(), s.rootXY.data(), static_cast<int32_t>(s.rootIds.size()),
                        static_cast<int64_t>(s.rootIds.size()),
                        static_cast<int64_t>(s.rootXY.size()));
    float sum = 0;
    for (const int32_t id : s.ids) sum += engine2d::entityWorldMatrix(id).tx;
    benchmark::DoNotOptimize(sum);
  };
  auto engineQuery = [&] {
    float sum = 0;
    for (const int32_t id : s.ids) sum += engine2d::entityWorldMatrix(id).tx;
    benchmark::DoNotOptimize(sum);
  };
  auto flatUpdate = [&] {
    for (size_t i = 0; i < s.flatRoots.size(); ++i) {
      s.flat.x[s.flatRoots[i]] = s.rootXY[2 * i];
      s.flat.y[s.flatRoots[i]] = s.rootXY[2 * i + 1];
    }
    s.flat.update();
    float sum = 0;
    for (const engine2d::Mat23& m : s.flat.world) sum += m.tx;
    benchmark::DoNotOptimize(sum);
  };

  // Both paths must agree before their times mean anything.
  moveRoots();
  engineUpdate();
  flatUpdate();
  for (size_t i = 0; i < s.ids.size(); ++i) {
    const engine2d::Mat23 a = engine2d::entityWorldMatrix(s.ids[i]);
    const engine2d::Mat23& b = s.flat.world[i];
    if (std::fabs(a.tx - b.tx) > 1e-3f || std::fabs(a.ty - b.ty) > 1e-3f) {
      state.SkipWithError("engine and flat loop disagree");
      return;
    }
  }

  double engineSeconds = 0, flatSeconds = 0, staticSeconds = 0, flatStaticSeconds = 0;
  for (auto _ : state) {
    moveRoots();
    flatSeconds += secondsOf(flatUpdate);
    engineSeconds += secondsOf(engineUpdate);
    flatStaticSeconds += secondsOf(flatUpdate);
    staticSeconds += secondsOf(engineQuery);
  }
  const double n = static_cast<double>(state.iterations()) * kEntities;
  state.counters["engine_ns_per_entity"] = engineSeconds / n * 1e9;
  state.counters["flat_ns_per_entity"] = flatSeconds / n * 1e9;
  state.counters["ratio"] = engineSeconds / flatSeconds;
  state.counters["static_ratio"] = staticSeconds / flatStaticSeconds;
}
BENCHMARK(BM_WorldMatricesAgainstFlatLoop)->Unit(benchmark::kMillisecond);

}  // namespace
