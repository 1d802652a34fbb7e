// Crowds of 3D bodies as a window's frames run them, at capacity 65,536: 20,000 boxes of 1 m in a
// cube 3 m apart driven by their velocities onto its centre, where all arrive together after half
// a second and go on through (kinematic boxes, dynamic sensors, dynamic boxes); and an ordinary
// pile: a lattice of 4,095 boxes of 10 cm in 10 × 10 columns collapsing onto a floor. Each frame
// passes the time the last one took, at most 0.05 s (as the frame driver does), so a slow frame
// runs up to three fixed steps, as many as fit in the step budget. Each scene runs in a child process of its own, so that its peak memory
// is its own; beside each, the same bodies without the crowd (driven alike, so that none meets
// another; the boxes 40 cm apart) run in the same way as the baseline.
// Counters: "max_frame_ms" and "median_frame_ms" over the frames of each run (aim: no frame over
// 1 s), "peak_mib" the child's peak resident memory, and "*_ratio" the crowd over its baseline;
// each as the min and the median of the runs.

#include <benchmark/benchmark.h>

#include "creator3d.h"
#include "crowd_against_baseline.h"
#include "physics/physics_layer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <vector>

namespace {

using namespace creator3d;
using vantrel::bench::crowdAgainstBaseline;

constexpr double kMaxFrameSeconds = 0.05;

// In each scene's child only: the engine's threads would not survive a fork.
bool startEngine() {
  setenv("VANTREL_3D_BACKEND", "noop", 1);
  installPhysicsHooks();
  init();
  return hasEngine();
}

EntityId entityAt(float x, float y, float z) {
  const EntityId e = createEntity();
  setPosition(e, x, y, z);
  return e;
}

// Frames as the frame driver runs them, for `seconds` of simulated time.
std::vector<double> runFrames(double seconds) {
  std::vector<double> frameMs;
  double simulated = 0, dt = 1.0 / 60;
  while (simulated < seconds) {
    const auto start = std::chrono::steady_clock::now();
    physicsStep(static_cast<float>(dt));
    physicsSyncForRender();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frameMs.push_back(took * 1e3);
    simulated += dt;
    dt = std::clamp(took, 1.0 / 60, kMaxFrameSeconds);
  }
  return frameMs;
}

// 20,000 boxes of 1 m on a cube of 28 a side, 3 m apart, each given the velocity that brings it
// onto the cube's centre in half a second; the baseline: each given the velocity that takes it
// 10 m aside in that time, all alike, so that none meets another. A second of frames.
std::vector<double> drivenCrowd(int32_t motion, bool sensor, bool ontoOneSpot) {
  physicsConfigure(0, 0, 0, 65536);
  const ShapeId shape = physicsBuildBox(0.5f, 0.5f, 0.5f);
  constexpr int kSide = 28, kCount = 20000;
  constexpr float kSpacing = 3, kArrival = 0.5f;
  for (int i = 0; i < kCount; ++i) {
    const float x = kSpacing * static_cast<float>(i % kSide - kSide / 2);
    const float y = kSpacing * static_cast<float>((i / kSide) % kSide - kSide / 2);
    const float z = kSpacing * static_cast<float>(i / (kSide * kSide) - kSide / 2);
    const BodyId body = physicsCreateBody(entityAt(x, y, z), shape, motion, 1, sensor, false);
    if (body == 0) std::abort();
    if (ontoOneSpot) {
      physicsSetLinearVelocity(body, -x / kArrival, -y / kArrival, -z / kArrival);
    } else {
      physicsSetLinearVelocity(body, 10 / kArrival, 0, 0);
    }
  }
  return runFrames(1);
}

// 41 layers of 10 × 10 boxes of 10 cm touching, 2 cm over a floor, for a second of frames; the
// baseline: the same boxes 40 cm apart, each falling alone.
std::vector<double> pile(bool piled) {
  physicsConfigure(0, -9.81f, 0, 4096);
  physicsCreateBox(entityAt(0, -0.5f, 0), 50, 0.5f, 50, 0, 0);
  const float pitch = piled ? 0.1f : 0.4f;
  for (int i = 0; i < 4095; ++i) {
    const int column = i % 100, level = i / 100;
    const EntityId e = entityAt(static_cast<float>(column % 10) * pitch, 0.07f + static_cast<float>(level) * pitch,
                                static_cast<float>(column / 10) * pitch);
    if (physicsCreateBox(e, 0.05f, 0.05f, 0.05f, 2, 0) == 0) std::abort();
  }
  return runFrames(1);
}

void BM_TwentyThousandKinematicBoxesDrivenOntoOneSpot(benchmark::State& state) {
  crowdAgainstBaseline(state, [](bool crowd) { return drivenCrowd(1, false, crowd); }, startEngine);
}
void BM_TwentyThousandDynamicSensorsDrivenOntoOneSpot(benchmark::State& state) {
  crowdAgainstBaseline(state, [](bool crowd) { return drivenCrowd(2, true, crowd); }, startEngine);
}
void BM_TwentyThousandDynamicBoxesDrivenOntoOneSpot(benchmark::State& state) {
  crowdAgainstBaseline(state, [](bool crowd) { return drivenCrowd(2, false, crowd); }, startEngine);
}
void BM_OrdinaryPileOf4095SmallestBoxes(benchmark::State& state) {
  crowdAgainstBaseline(state, [](bool piled) { return pile(piled); }, startEngine);
}
BENCHMARK(BM_TwentyThousandKinematicBoxesDrivenOntoOneSpot)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TwentyThousandDynamicSensorsDrivenOntoOneSpot)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_TwentyThousandDynamicBoxesDrivenOntoOneSpot)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OrdinaryPileOf4095SmallestBoxes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
