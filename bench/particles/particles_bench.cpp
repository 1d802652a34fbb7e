// 600 updates of ten emitters of 5,000 billboards each (spawn-free, long-lived particles under
// acceleration and drag) through updateParticles on the no-op backend, against a loop in the same
// run that ages, tests and integrates the same particles without writing vertices. Counter
// "ratio": emitter time over bare integration time (aim: <= 2.5). Counter "writes_ratio": a loop
// that only writes the billboards' vertices (4 x 64 bytes per particle, 12.8 MB per update, into
// arrays used in turn as the emitters' are) over the same bare time: the part of "ratio" that
// memory bandwidth alone sets, whatever the simulation does.

#include <benchmark/benchmark.h>

#include "creator3d.h"
#include "layer_state.h"
#include "particles/particles_internal.h"

#include <filament/Engine.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#include <filament/Material.h>

#include <cmath>
#include <cstdlib>
#include <memory>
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

// Each particle's four billboard corners, written the way the emitters write them: around the
// cache where the processor can.
void writeVertices(const std::vector<creator3d::SimParticle>& particles, creator3d::QuadVertex* out) {
  for (const creator3d::SimParticle& p : particles) {
#if defined(__SSE2__)
    const __m128 first = _mm_setr_ps(p.position.x, p.position.y, p.position.z, p.colour.x);
    const __m128 second = _mm_setr_ps(p.colour.y, p.colour.z, p.colour.w, p.parameters[0]);
    const __m128 third = _mm_setr_ps(p.parameters[1], p.parameters[2], p.parameters[3], p.velocity.x);
    float* target = &out->position.x;
    for (int k = 0; k < 4; ++k, target += 16) {
      _mm_stream_ps(target, first);
      _mm_stream_ps(target + 4, second);
      _mm_stream_ps(target + 8, third);
      _mm_stream_ps(target + 12, _mm_setr_ps(p.velocity.y, p.velocity.z, k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f));
    }
#else
    for (int k = 0; k < 4; ++k) {
      out[k] = {p.position, p.colour, {p.parameters[0], p.parameters[1], p.parameters[2], p.parameters[3]},
                p.velocity, {k & 1 ? 0.5f : -0.5f, k & 2 ? 0.5f : -0.5f}};
    }
#endif
    out += 4;
  }
#if defined(__SSE2__)
  _mm_sfence();
#endif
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

  // Four arrays per emitter, as many as the emitters keep in flight.
  constexpr int kArraysPerEmitter = 4;
  std::vector<std::vector<creator3d::QuadVertex>> arrays(kEmitters * kArraysPerEmitter,
                                                         std::vector<creator3d::QuadVertex>(4 * kParticles));

  double emitterSeconds = 0, bareSeconds = 0, writeSeconds = 0;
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
    start = cpuSeconds();
    for (int u = 0; u < kUpdates; ++u) {
      for (size_t e = 0; e < bare.size(); ++e) {
        writeVertices(bare[e], arrays[e * kArraysPerEmitter + u % kArraysPerEmitter].data());
      }
    }
    writeSeconds += cpuSeconds() - start;
    benchmark::DoNotOptimize(arrays.data());
  }
  uint32_t alive = 0;
  for (creator3d::EntityId entity : emitters) alive += static_cast<uint32_t>(creator3d::getParticleSystem(entity)->particles.size());
  state.counters["particles"] = alive;
  state.counters["emitter_ms_per_update"] = emitterSeconds / (static_cast<double>(state.iterations()) * kUpdates) * 1e3;
  state.counters["bare_ms_per_update"] = bareSeconds / (static_cast<double>(state.iterations()) * kUpdates) * 1e3;
  state.counters["ratio"] = emitterSeconds / bareSeconds;
  state.counters["writes_ratio"] = writeSeconds / bareSeconds;
  creator3d::destroyEngine();
}
BENCHMARK(BM_BillboardUpdatesAgainstBareIntegration)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
