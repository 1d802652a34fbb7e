// raycastView over 1,000 box colliders (each ray taken into every entity's space through its
// world matrix, then the physics world asked, then the scene's colliders) against a plain loop of
// slab tests over the same boxes given in world space, for the same rays. The layer runs on the
// no-op Filament backend.
// Counters: "ratio_min" and "ratio_median" are pick time over slab-loop time across rounds.

#include <benchmark/benchmark.h>

#include "creator3d.h"
#include "physics/physics_layer.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <vector>

namespace {

using namespace creator3d;

constexpr int kColliders = 1000;
constexpr int kColumns = 40;
constexpr int kRaysPerRound = 200;
constexpr uint32_t kWidth = 800;
constexpr uint32_t kHeight = 600;

struct Box {
  std::array<float, 3> low;
  std::array<float, 3> high;
  EntityId entity;
};

// Boxes of 0.8 on a 40 x 25 grid, 20 in front of the camera, every tenth one twice as far.
std::vector<Box> buildScene() {
  setenv("VANTREL_3D_BACKEND", "noop", 1);
  installPhysicsHooks();
  init();
  if (!hasEngine()) std::abort();
  physicsConfigure(0, 0, 0, 64);
  const SceneId scene = createScene();
  const EntityId camera = createEntity();
  attachCameraToScene(scene, camera);
  setViewport(kWidth, kHeight);
  openScene(scene);
  std::vector<Box> boxes;
  for (int i = 0; i < kColliders; ++i) {
    const float x = -19.5f + static_cast<float>(i % kColumns);
    const float y = -12 + static_cast<float>(i / kColumns);
    const float z = i % 10 == 0 ? -40.0f : -20.0f;
    const EntityId entity = createEntity();
    setPosition(entity, x, y, z);
    addEntityToScene(scene, entity);
    setColliderBox(entity, 0, 0, 0, 0.8f, 0.8f, 0.8f);
    boxes.push_back({{x - 0.4f, y - 0.4f, z - 0.4f}, {x + 0.4f, y + 0.4f, z + 0.4f}, entity});
  }
  return boxes;
}

struct Ray {
  float x, y;
  std::array<float, 3> direction;
};

std::vector<Ray> rays() {
  std::vector<Ray> out;
  for (int i = 0; i < kRaysPerRound; ++i) {
    Ray ray{static_cast<float>((i * 37) % kWidth), static_cast<float>((i * 53) % kHeight), {}};
    SceneId scene = 0;
    currentSceneId(&scene);
    getCameraViewDirection(scene, ray.x, ray.y, ray.direction.data());
    out.push_back(ray);
  }
  return out;
}

// The nearest box entered ahead of the origin.
EntityId slabLoop(const std::vector<Box>& boxes, const std::array<float, 3>& d) {
  EntityId nearest = 0;
  float nearestT = std::numeric_limits<float>::infinity();
  for (const Box& box : boxes) {
    float tnear = -std::numeric_limits<float>::infinity();
    float tfar = std::numeric_limits<float>::infinity();
    bool miss = false;
    for (int axis = 0; axis < 3 && !miss; ++axis) {
      if (d[axis] == 0) {
        miss = box.low[axis] > 0 || box.high[axis] < 0;
        continue;
      }
      const float t1 = box.low[axis] / d[axis];
      const float t2 = box.high[axis] / d[axis];
      tnear = std::max(tnear, std::min(t1, t2));
      tfar = std::min(tfar, std::max(t1, t2));
    }
    if (!miss && tfar >= tnear && tnear >= 0 && tnear < nearestT) {
      nearest = box.entity;
      nearestT = tnear;
    }
  }
  return nearest;
}

double seconds(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_RaycastViewAgainstSlabLoop(benchmark::State& state) {
  static const std::vector<Box> boxes = buildScene();
  const std::vector<Ray> round = rays();
  std::vector<double> ratios;
  uint64_t agree = 0;
  uint64_t hits = 0;
  for (auto _ : state) {
    auto start = std::chrono::steady_clock::now();
    std::vector<EntityId> picked;
    picked.reserve(round.size());
    for (const Ray& ray : round) picked.push_back(raycastView(ray.x, ray.y));
    const double pickSeconds = seconds(start);
    start = std::chrono::steady_clock::now();
    std::vector<EntityId> looped;
    looped.reserve(round.size());
    for (const Ray& ray : round) looped.push_back(slabLoop(boxes, ray.direction));
    const double loopSeconds = seconds(start);
    benchmark::DoNotOptimize(picked.data());
    benchmark::DoNotOptimize(looped.data());
    ratios.push_back(pickSeconds / loopSeconds);
    for (size_t i = 0; i < round.size(); ++i) {
      agree += picked[i] == looped[i] ? 1 : 0;
      hits += picked[i] != 0 ? 1 : 0;
    }
  }
  std::sort(ratios.begin(), ratios.end());
  state.counters["ratio_min"] = ratios.front();
  state.counters["ratio_median"] = ratios[ratios.size() / 2];
  const double rays = static_cast<double>(ratios.size() * round.size());
  state.counters["agreement"] = static_cast<double>(agree) / rays;
  state.counters["hit_share"] = static_cast<double>(hits) / rays;
}
BENCHMARK(BM_RaycastViewAgainstSlabLoop)->Unit(benchmark::kMillisecond)->Iterations(25);

}  // namespace
