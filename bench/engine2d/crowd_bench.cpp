// Crowds of 2D bodies as a window's frames run them: boxes of 10 cm on a grid 30 cm apart,
// driven by their velocities onto one spot (10,000 kinematic boxes, 3,000 dynamic sensors); 17,000 long static rows crossed by
// 17,000 columns, 3 cm apart; and an ordinary pile of 12,000 boxes of 10 cm dropped onto a floor.
// Each frame passes the time the last one took, at most 0.05 s (as the frame driver does), so a
// slow frame runs up to three fixed steps, as many as fit in the step budget. Each scene runs in a child process of its own, so that
// its peak memory is its own; beside each, the same bodies (a scene of that size without the crowd: moving alike, spread apart, or not crossing) run in the same way as the
// baseline.
// Counters: "max_frame_ms" and "median_frame_ms" over the frames of each run (aim: no frame over
// 1 s), "peak_mib" the child's peak resident memory, and "*_ratio" the crowd over its baseline; each as the min and the median of the runs.

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "c2d.h"
#include "crowd_against_baseline.h"
#include "physics/physics_frame.h"

namespace {

using vantrel::bench::crowdAgainstBaseline;

constexpr float kUnitsPerMeter = 100;
constexpr double kMaxFrameSeconds = 0.05;

Entity2DId entityAt(float x, float y) {
  const Entity2DId e = c2dCreateEntity();
  c2dSetPosition(e, x, y);
  return e;
}

// Frames as the frame driver runs them, for `seconds` of simulated time; `beforeFrame(dt)` runs
// ahead of each, as a script's update function does.
template <typename BeforeFrame>
std::vector<double> runFrames(double seconds, BeforeFrame&& beforeFrame) {
  std::vector<double> frameMs;
  double simulated = 0, dt = 1.0 / 60;
  while (simulated < seconds) {
    const auto start = std::chrono::steady_clock::now();
    beforeFrame(static_cast<float>(dt));
    engine2d::c2d_physicsStep(static_cast<float>(dt));
    engine2d::c2d_physicsSyncForRender();
    engine2d::c2d_flushPhysicsEvents();
    const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    frameMs.push_back(took * 1e3);
    simulated += dt;
    dt = std::clamp(took, 1.0 / 60, kMaxFrameSeconds);
  }
  return frameMs;
}
std::vector<double> runFrames(double seconds) {
  return runFrames(seconds, [](float) {});
}

// Boxes of 10 cm on a grid 30 cm apart, each given every frame the velocity that brings it in
// that frame's time onto the grid's centre, as the guide brings a body to a point; the baseline:
// each brought alike to its own point 15 m to the right (as much motion, without a crowd). Half
// a second of frames.
std::vector<double> drivenCrowd(int count, int32_t type, bool sensor, bool ontoOneSpot) {
  c2dPhysicsConfigure(0, 0, kUnitsPerMeter, 4);
  const int side = static_cast<int>(std::ceil(std::sqrt(count)));
  constexpr float kSpacing = 30, kAside = 1500;
  struct Driven {
    Entity2DId entity;
    Body2DId body;
    float targetX, targetY;
  };
  std::vector<Driven> bodies;
  for (int i = 0; i < count; ++i) {
    const float x = (static_cast<float>(i % side) - static_cast<float>(side - 1) / 2) * kSpacing;
    const float y = (static_cast<float>(i / side) - static_cast<float>(side - 1) / 2) * kSpacing;
    const Entity2DId e = entityAt(x, y);
    const Body2DId b = c2dPhysicsCreateBody(e, type);
    c2dPhysicsAddBox(b, 5, 5, 0, 0, 1, 0.5f, 0, sensor);
    bodies.push_back(ontoOneSpot ? Driven{e, b, 0, 0} : Driven{e, b, x + kAside, y});
  }
  return runFrames(0.5, [&](float seconds) {
    for (const Driven& d : bodies) {
      float now[2];
      c2dGetPosition(d.entity, now);
      c2dPhysicsSetLinearVelocity(d.body, (d.targetX - now[0]) / seconds, (d.targetY - now[1]) / seconds);
    }
  });
}

// Rows and columns 3 cm apart; the baseline: as many rows, none crossed.
std::vector<double> rowsAndColumns(bool crossed) {
  c2dPhysicsConfigure(0, -980, kUnitsPerMeter, 4);
  constexpr int kCount = 17000;
  constexpr float kGap = 3, kLength = kCount * kGap;
  for (int i = 0; i < (crossed ? kCount : 2 * kCount); ++i)
    c2dPhysicsAddBox(c2dPhysicsCreateBody(entityAt(kLength / 2, static_cast<float>(i) * kGap), 0), kLength / 2, 0.5f,
                     0, 0, 1, 0.5f, 0, false);
  for (int j = 0; crossed && j < kCount; ++j)
    c2dPhysicsAddBox(c2dPhysicsCreateBody(entityAt(static_cast<float>(j) * kGap, kLength / 2), 0), 0.5f, kLength / 2,
                     0, 0, 1, 0.5f, 0, false);
  return runFrames(0.2);
}

// 120 columns of 100 touching boxes of 10 cm dropped 5 cm onto a floor, for a tenth of a second
// (its steps take Box2D about a second each); the baseline: the same boxes falling 40 cm apart,
// so that no two pair.
std::vector<double> pile(bool piled) {
  c2dPhysicsConfigure(0, -980, kUnitsPerMeter, 4);
  c2dPhysicsAddBox(c2dPhysicsCreateBody(entityAt(600, -10), 0), 1000, 10, 0, 0, 1, 0.6f, 0, false);
  const float pitch = piled ? 10 : 40;
  for (int c = 0; c < 120; ++c)
    for (int row = 0; row < 100; ++row)
      c2dPhysicsAddBox(
          c2dPhysicsCreateBody(entityAt(static_cast<float>(c) * pitch, 10 + static_cast<float>(row) * pitch), 2), 5, 5,
          0, 0, 1, 0.6f, 0, false);
  return runFrames(0.1);
}

void BM_TenThousandKinematicBoxesDrivenOntoOneSpot(benchmark::State& state) {
  crowdAgainstBaseline(state, [](bool crowd) { return drivenCrowd(10000, C2D_BODY_KINEMATIC, false, crowd); });
}
void BM_ThreeThousandDynamicSensorsDrivenOntoOneSpot(benchmark::State& state) {
  crowdAgainstBaseline(state, [](bool crowd) { return drivenCrowd(3000, C2D_BODY_DYNAMIC, true, crowd); });
}
void BM_RowsCrossedByColumns(benchmark::State& state) {
  crowdAgainstBaseline(state, [](bool crossed) { return rowsAndColumns(crossed); });
}
void BM_OrdinaryPileOfTwelveThousandBoxes(benchmark::State& state) {
  crowdAgainstBaseline(state, [](bool piled) { return pile(piled); });
}
BENCHMARK(BM_TenThousandKinematicBoxesDrivenOntoOneSpot)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_ThreeThousandDynamicSensorsDrivenOntoOneSpot)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_RowsCrossedByColumns)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_OrdinaryPileOfTwelveThousandBoxes)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
