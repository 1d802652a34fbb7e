// Piles of crates of 10 x 10 units (density 1, friction 0.6, 100 units a metre) dropped in rows of
// 50 into a bin, frame by frame through the physics layer as a window runs them, against the same
// pile on Box2D stepped directly in the same run, one fixed step as the layer steps it (four Box2D
// steps of 2 velocity and 2 position iterations).
// Each frame passes the time the last one took, at least 1/60 s (a window's frame) and at most
// 0.05 s (as the frame driver does); a kinematic body with no shape moving one unit a fixed step
// counts the steps each frame ran.
// Counters, each as "_min" and "_median" over the frames or steps of the pile once it landed:
// - "frame_ms": the layer's frames; "direct_step_ms": one direct fixed step;
// - "frame_ratio": frame over direct step (aim for 5,000 crates: at most 1.3, one step a frame);
// - "step_ratio": the layer's frame over the steps it ran, against a direct step (the layer's own
//   work beside Box2D's: speed limits, move bounds, sensor overlaps, events, poses);
// - "steps_per_frame" and "max_frame_ms" over the layer's frames.
// The 500-crate pile keeps real time: one step a frame, frames well under 1/60 s.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "c2d.h"
#include "physics/physics_frame.h"
#include "physics/physics_state.h"
#include "tables.h"

namespace {

constexpr float kUnitsPerMeter = 100;
constexpr float kGravity = -980;
constexpr float kHalf = 5;  // crates of 10 x 10 units
constexpr float kDensity = 1;
constexpr float kFriction = 0.6f;
constexpr int kPerRow = 50;
constexpr float kPitch = 11;  // crates of a row and rows 1 unit apart as they are dropped
constexpr double kStep = 1.0 / 60;
constexpr double kMaxFrameSeconds = 0.05;

// The bin: a floor and two walls, inside 50 crates and a few units wide.
struct Wall {
  float halfW, halfH, x, y;
};
constexpr float kInside = kPerRow * kPitch / 2 + 5;
constexpr Wall kWalls[] = {{kInside + 20, 10, 0, -10}, {10, 800, -kInside - 10, 790}, {10, 800, kInside + 10, 790}};

float crateX(int i) { return -kPerRow * kPitch / 2 + kPitch / 2 + kPitch * static_cast<float>(i % kPerRow); }
float crateY(int i) { return kHalf + 1 + kPitch * static_cast<float>(i / kPerRow); }

double secondsSince(std::chrono::steady_clock::time_point start) {
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

double medianOf(std::vector<double> values) {
  if (values.empty()) return 0;
  std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2), values.end());
  return values[values.size() / 2];
}
double minOf(const std::vector<double>& values) {
  return values.empty() ? 0 : *std::min_element(values.begin(), values.end());
}

// The pile through the layer, frame by frame as the frame driver runs it.
struct LayerPile {
  Body2DId counter = 0;
  std::vector<Entity2DId> crates;

  explicit LayerPile(int count) {
    engine2d::resetTables();
    engine2d::resetPhysics();
    c2dPhysicsConfigure(0, kGravity, kUnitsPerMeter, 4);
    const Body2DId bin = c2dPhysicsCreateBody(c2dCreateEntity(), C2D_BODY_STATIC);
    for (const Wall& w : kWalls) c2dPhysicsAddBox(bin, w.halfW, w.halfH, w.x, w.y, kDensity, kFriction, 0, false);
    for (int i = 0; i < count; ++i) {
      const Entity2DId e = c2dCreateEntity();
      c2dSetPosition(e, crateX(i), crateY(i));
      c2dPhysicsAddBox(c2dPhysicsCreateBody(e, C2D_BODY_DYNAMIC), kHalf, kHalf, 0, 0, kDensity, kFriction, 0, false);
      crates.push_back(e);
    }
    // Below the bin, with no shape: it moves one unit a fixed step and meets nothing.
    const Entity2DId far = c2dCreateEntity();
    c2dSetPosition(far, 0, -5000);
    counter = c2dPhysicsCreateBody(far, C2D_BODY_KINEMATIC);
    c2dPhysicsSetLinearVelocity(counter, static_cast<float>(1 / kStep), 0);
  }
  ~LayerPile() {
    engine2d::resetPhysics();
    engine2d::resetTables();
  }
  double stepsSoFar() const {
    return std::round(static_cast<double>(engine2d::g_physics.bodies[counter].body->GetPosition().x) * kUnitsPerMeter);
  }
  // Frames until `steps` fixed steps have run; the time and steps of each frame that begins once
  // `from` steps have run.
  void run(int from, int steps, std::vector<double>& frameSeconds, std::vector<double>& stepsOfFrame) {
    double dt = kStep, before = 0;
    while (before < steps) {
      const auto start = std::chrono::steady_clock::now();
      engine2d::c2d_physicsStep(static_cast<float>(dt));
      engine2d::c2d_physicsSyncForRender();
      engine2d::c2d_flushPhysicsEvents();
      const double took = secondsSince(start);
      const double after = stepsSoFar();
      if (before >= from) {
        frameSeconds.push_back(took);
        stepsOfFrame.push_back(after - before);
      }
      before = after;
      dt = std::clamp(took, kStep, kMaxFrameSeconds);
    }
  }
  // Crates still inside the bin, not fallen through nor thrown out.
  int cratesInBin() const {
    int inside = 0;
    for (Entity2DId e : crates) {
      const engine2d::Entity2D& crate = engine2d::g_entities[e];
      if (std::fabs(crate.x) < kInside && crate.y > 0) ++inside;
    }
    return inside;
  }
};

// The same pile in metres on Box2D alone.
struct DirectPile {
  b2World world{b2Vec2(0, kGravity / kUnitsPerMeter)};

  explicit DirectPile(int count) {
    const float density = kDensity * kUnitsPerMeter * kUnitsPerMeter;
    b2BodyDef binDef;
    b2Body* bin = world.CreateBody(&binDef);
    for (const Wall& w : kWalls) {
      b2PolygonShape box;
      box.SetAsBox(w.halfW / kUnitsPerMeter, w.halfH / kUnitsPerMeter,
                   b2Vec2(w.x / kUnitsPerMeter, w.y / kUnitsPerMeter), 0);
      b2FixtureDef def;
      def.shape = &box;
      def.density = density;
      def.friction = kFriction;
      bin->CreateFixture(&def);
    }
    for (int i = 0; i < count; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(crateX(i) / kUnitsPerMeter, crateY(i) / kUnitsPerMeter);
      b2Body* body = world.CreateBody(&def);
      b2PolygonShape box;
      box.SetAsBox(kHalf / kUnitsPerMeter, kHalf / kUnitsPerMeter);
      b2FixtureDef fixture;
      fixture.shape = &box;
      fixture.density = density;
      fixture.friction = kFriction;
      body->CreateFixture(&fixture);
    }
  }
  // Fixed steps as the layer runs them; the time of each from the step `from` on.
  void run(int from, int steps, std::vector<double>& stepSeconds) {
    for (int i = 0; i < steps; ++i) {
      const auto start = std::chrono::steady_clock::now();
      for (int j = 0; j < 4; ++j) world.Step(static_cast<float>(kStep / 4), 2, 2);
      if (i >= from) stepSeconds.push_back(secondsSince(start));
    }
  }
};

void report(benchmark::State& state, const std::string& name, const std::vector<double>& values, double scale) {
  state.counters[name + "_min"] = minOf(values) * scale;
  state.counters[name + "_median"] = medianOf(values) * scale;
}

// The direct steps, then the layer's frames, for `landing` and then `seconds` of simulated time;
// the counters cover the time after the landing.
void pileAgainstDirect(benchmark::State& state, int crates, double landing, double seconds) {
  const int from = static_cast<int>(std::lround(landing / kStep));
  const int steps = from + static_cast<int>(std::lround(seconds / kStep));
  std::vector<double> direct, frames, stepsOfFrame;
  for (auto _ : state) {
    {
      DirectPile pile(crates);
      pile.run(from, steps, direct);
    }
    LayerPile pile(crates);
    pile.run(from, steps, frames, stepsOfFrame);
    if (pile.cratesInBin() < crates * 99 / 100) {
      state.SkipWithError("the layer's pile left the bin");
      return;
    }
  }
  std::vector<double> perStep;
  for (size_t i = 0; i < frames.size(); ++i)
    if (stepsOfFrame[i] > 0) perStep.push_back(frames[i] / stepsOfFrame[i]);
  report(state, "frame_ms", frames, 1e3);
  report(state, "direct_step_ms", direct, 1e3);
  report(state, "steps_per_frame", stepsOfFrame, 1);
  state.counters["max_frame_ms"] = *std::max_element(frames.begin(), frames.end()) * 1e3;
  state.counters["frame_ratio_min"] = minOf(frames) / minOf(direct);
  state.counters["frame_ratio_median"] = medianOf(frames) / medianOf(direct);
  state.counters["step_ratio_min"] = minOf(perStep) / minOf(direct);
  state.counters["step_ratio_median"] = medianOf(perStep) / medianOf(direct);
}

// 2.5 s of the pile after 1.5 s of landing (each row lands on the one below it, a unit further down).
void BM_PileOfFiveThousandCratesAgainstDirectBox2D(benchmark::State& state) { pileAgainstDirect(state, 5000, 1.5, 2.5); }
void BM_PileOfFiveHundredCratesAgainstDirectBox2D(benchmark::State& state) { pileAgainstDirect(state, 500, 1.5, 2.5); }
BENCHMARK(BM_PileOfFiveThousandCratesAgainstDirectBox2D)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK(BM_PileOfFiveHundredCratesAgainstDirectBox2D)->Unit(benchmark::kMillisecond)->Iterations(1);

}  // namespace
