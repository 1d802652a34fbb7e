// 600 updates of ten emitters of 5,000 billboards each (spawn-free, long-lived particles under
// acceleration and drag) through updateParticles on the no-op backend, against a loop in the same
// run that ages, tests and integrates the same particles without writing vertices. Counter
// "ratio": emitter time over bare integration time (aim: <= 2.5).

#include <benchmark/benchmark.h>

#include "creator3d.h"
#include "layer_state.h"
#include "particles_internal.h"

#include <filament/Engine.h>
#include <filament/Material.h>

#include <cmath>
#include <cstdlib>
#include <ctime>
#include <vector>

namespace {

constexpr int kEmitters = 10;
constexpr uint32_t kParticles = 5000;
constexpr int kUpdates = 600;
constexpr float kDt = 1.0f / 60.0f;

double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The bare loop: the same per-particle motion and death test, no vertices.
void integrate(std::vector<creator3d::SimParticle>& particles, filament::math::float3 acceleration, float drag) {
  const float dragFactor = std::exp(-drag * kDt);
  size_t i = 0;
  while (i < particles.size()) {
    creator3d::SimParticle& p = particles[i];
    p.age += kDt;
    if (p.age * p.inverseLifetime >= 1) {
      p = particles.back();
      particles.pop_back();
      continue;
    }
    p.velocity += acceleration * kDt;
    p.velocity *= dragFactor;
    p.position += p.velocity * kDt;
    ++i;
  }
}

void BM_BillboardUpdatesAgainstBareIntegration(benchmark::State& state) {
  setenv("VANTREL_3D_BACKEND", "noop", 1);
  creator3d::init();
  auto& layer = creator3d::layer();
  const creator3d::SceneId scene = creator3d::createScene();
  creator3d::openScene(scene);
  const uint32_t instance = creator3d::adoptMaterialInstance(layer.engine->getDefaultMaterial()->createInstance());
  const float records[] = {3, 1, 0, 2, 2, 1e6f, 1e6f, 15, 1, 1, 4, 6, 0, 0, 0, 0, 1, 3,
                           6, 3, 0, -9.8f, 0, 7, 1, 0.2f, 9, 1, 99};
  std::vector<creator3d::EntityId> emitters;
  for (int e = 0; e < kEmitters; ++e) {
    const creator3d::EntityId entity = creator3d::createEntity();
    creator3d::addEntityToScene(scene, entity);
    creator3d::createParticleSystem(entity, instance, kParticles);
    creator3d::setParticleSystemConfig(entity, records, sizeof records / sizeof records[0]);
    creator3d::spawnParticles(entity, static_cast<float>(kParticles));
    emitters.push_back(entity);
  }
  creator3d::updateParticles(0);  // spawns and builds the geometry
  // The vertex arrays each emitter cycles through are allocated by the first few updates.
  for (int u = 0; u < 8; ++u) creator3d::updateParticles(0);

  std::vector<std::vector<creator3d::SimParticle>> bare;
  for (creator3d::EntityId entity : emitters) bare.push_back(creator3d::getParticleSystem(entity)->particles);

  double emitterSeconds = 0, bareSeconds = 0;
  for (auto _ : state) {
    double start = cpuSeconds();
    for (int u = 0; u < kUpdates; ++u) creator3d::updateParticles(kDt);
    emitterSeconds += cpuSeconds() - start;
    start = cpuSeconds();
    for (int u = 0; u < kUpdates; ++u) {
      for (auto& particles : bare) integrate(particles, {0, -9.8f, 0}, 0.2f);
    }
    bareSeconds += cpuSeconds() - start;
    benchmark::DoNotOptimize(bare.data());
  }
  uint32_t alive = 0;
  for (creator3d::EntityId entity : emitters) alive += static_cast<uint32_t>(creator3d::getParticleSystem(entity)->particles.size());
  state.counters["particles"] = alive;
  state.counters["emitter_ms_per_update"] = emitterSeconds / (static_cast<double>(state.iterations()) * kUpdates) * 1e3;
  state.counters["bare_ms_per_update"] = bareSeconds / (static_cast<double>(state.iterations()) * kUpdates) * 1e3;
  state.counters["ratio"] = emitterSeconds / bareSeconds;
  creator3d::destroyEngine();
}
BENCHMARK(BM_BillboardUpdatesAgainstBareIntegration)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
