// 1,000 dynamic circles settling in a walled box for 600 fixed steps (10 s), through the
// physics bridge (fixed steps, event bookkeeping, poses written into entities every frame)
// against the same scene built directly on Box2D in the same run.
// Counters: "ratio" is bridge time over direct time (aim: <= 1.15); "events" the contact and
// sensor events the bridge delivered.

#include <benchmark/benchmark.h>
#include <box2d/box2d.h>

#include <chrono>
#include <cmath>
#include <memory>
#include <vector>

#include "c2d.h"
#include "physics/physics_frame.h"
#include "physics/physics_state.h"
#include "tables.h"

namespace {

constexpr int kCircles = 1000;
constexpr int kColumns = 40;
constexpr int kSteps = 600;
constexpr float kUnitsPerMeter = 100;
constexpr float kGravity = -980;
constexpr float kRadius = 5;
constexpr float kStep = 1.0f / 60.0f;

struct Wall {
  float halfW, halfH, x, y;
};
constexpr Wall kWalls[] = {{260, 10, 0, -10}, {10, 400, -260, 390}, {10, 400, 260, 390}};

float circleX(int i) { return -220.0f + 11.0f * static_cast<float>(i % kColumns); }
float circleY(int i) { return 20.0f + 11.0f * static_cast<float>(i / kColumns); }

int64_t g_events = 0;
void countEvent(int32_t, int32_t, int32_t) { ++g_events; }

// Through the bridge, as the frame driver runs it.
struct BridgeScene {
  std::vector<Entity2DId> entities;
  BridgeScene() {
    engine2d::resetTables();
    engine2d::resetPhysics();
    c2dPhysicsConfigure(0, kGravity, kUnitsPerMeter, 4);
    c2dSetPhysicsEventCallback(countEvent);
    const Entity2DId box = c2dCreateEntity();
    const Body2DId walls = c2dPhysicsCreateBody(box, C2D_BODY_STATIC);
    for (const Wall& w : kWalls)
      c2dPhysicsAddBox(walls, w.halfW, w.halfH, w.x, w.y, 1, 0.6f, 0, false);
    for (int i = 0; i < kCircles; ++i) {
      const Entity2DId e = c2dCreateEntity();
      c2dSetPosition(e, circleX(i), circleY(i));
      c2dPhysicsAddCircle(c2dPhysicsCreateBody(e, C2D_BODY_DYNAMIC), kRadius, 0, 0, 1, 0.6f, 0,
                          false);
      entities.push_back(e);
    }
  }
  void run() {
    for (int i = 0; i < kSteps; ++i) {
      engine2d::c2d_physicsStep(kStep);
      engine2d::c2d_physicsSyncForRender();
      engine2d::c2d_flushPhysicsEvents();
    }
  }
  float heightOf(int i) const { return engine2d::g_entities[entities[i]].y; }
};

// The same bodies and shapes in metres, stepped as the bridge steps them.
struct DirectScene {
  std::unique_ptr<b2World> world;
  std::vector<b2Body*> bodies;
  DirectScene() : world(std::make_unique<b2World>(b2Vec2(0, kGravity / kUnitsPerMeter))) {
    const float density = kUnitsPerMeter * kUnitsPerMeter;
    b2BodyDef wallDef;
    b2Body* walls = world->CreateBody(&wallDef);
    for (const Wall& w : kWalls) {
      b2PolygonShape box;
      box.SetAsBox(w.halfW / kUnitsPerMeter, w.halfH / kUnitsPerMeter,
                   b2Vec2(w.x / kUnitsPerMeter, w.y / kUnitsPerMeter), 0);
      b2FixtureDef def;
      def.shape = &box;
      def.density = density;
      def.friction = 0.6f;
      walls->CreateFixture(&def);
    }
    for (int i = 0; i < kCircles; ++i) {
      b2BodyDef def;
      def.type = b2_dynamicBody;
      def.position.Set(circleX(i) / kUnitsPerMeter, circleY(i) / kUnitsPerMeter);
      b2Body* body = world->CreateBody(&def);
      b2CircleShape circle;
      circle.m_radius = kRadius / kUnitsPerMeter;
      b2FixtureDef fixture;
      fixture.shape = &circle;
      fixture.density = density;
      fixture.friction = 0.6f;
      body->CreateFixture(&fixture);
      bodies.push_back(body);
    }
  }
  // Each fixed step as the bridge runs it: four Box2D steps of 2 velocity and 2 position
  // iterations.
  void run() {
    for (int i = 0; i < kSteps; ++i)
      for (int j = 0; j < 4; ++j) world->Step(kStep / 4, 2, 2);
  }
  float heightOf(int i) const { return bodies[i]->GetPosition().y * kUnitsPerMeter; }
};

template <typename F>
double secondsOf(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SettlingCirclesAgainstDirectBox2D(benchmark::State& state) {
  double bridgeSeconds = 0, directSeconds = 0;
  int64_t events = 0;
  for (auto _ : state) {
    g_events = 0;
    state.PauseTiming();
    auto direct = std::make_unique<DirectScene>();
    auto bridge = std::make_unique<BridgeScene>();
    state.ResumeTiming();
    directSeconds += secondsOf([&] { direct->run(); });
    bridgeSeconds += secondsOf([&] { bridge->run(); });
    events += g_events;
    // Both must have simulated the same scene before their times mean anything.
    double drift = 0;
    for (int i = 0; i < kCircles; ++i)
      drift += std::fabs(bridge->heightOf(i) - direct->heightOf(i));
    if (drift / kCircles > 1.0) {
      state.SkipWithError("bridge and direct Box2D disagree");
      break;
    }
    state.PauseTiming();
    bridge.reset();
    direct.reset();
    engine2d::resetPhysics();
    engine2d::resetTables();
    state.ResumeTiming();
  }
  state.counters["ratio"] = bridgeSeconds / directSeconds;
  state.counters["bridge_ms"] = bridgeSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["direct_ms"] = directSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["events"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SettlingCirclesAgainstDirectBox2D)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
