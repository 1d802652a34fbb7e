// 1,000 dynamic boxes settling on a floor for 600 fixed steps through the 3D layer (fixed steps,
// contact bookkeeping and events, poses blended into entities every frame) against the same
// scene built directly on Bullet; and 100,000 ray casts through the layer against Bullet's
// rayTest on the same world. The layer runs on the no-op Filament backend.
// Counters: "ratio" is layer time over direct time (aims: settling <= 1.15, rays <= 1.3).

#include <benchmark/benchmark.h>
#include <btBulletDynamicsCommon.h>

#include "creator3d.h"
#include "physics/physics_layer.h"
#include "physics/physics_state.h"

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <vector>

namespace {

using namespace creator3d;

constexpr int kBoxes = 1000;
constexpr int kSide = 32;
constexpr int kSteps = 600;
constexpr int kRays = 100000;
constexpr float kStep = 1.0f / 60.0f;
constexpr float kHalf = 0.25f;

// A grid of boxes dropped from heights between 0.5 and 2.5 m, each settling on the floor alone.
btVector3 boxPosition(int i) {
  const int x = i % kSide, z = i / kSide;
  return btVector3(-11 + 0.7f * static_cast<float>(x), 0.5f + 0.002f * static_cast<float>((i * 37) % 1000),
                   -11 + 0.7f * static_cast<float>(z));
}

int64_t g_events = 0;
void countEvent(EntityId, EntityId, int32_t) { ++g_events; }

void startEngine() {
  static bool started = [] {
    setenv("VANTREL_3D_BACKEND", "noop", 1);
    installPhysicsHooks();
    init();
    return hasEngine();
  }();
  if (!started) std::abort();
}

// Through the layer, as the frame runs it.
struct LayerScene {
  std::vector<EntityId> entities;
  std::vector<BodyId> bodies;
  LayerScene() {
    startEngine();
    physicsConfigure(0, -9.81f, 0, 4096);
    setPhysicsEventFunc(countEvent);
    const EntityId floor = createEntity();
    setPosition(floor, 0, -0.5f, 0);
    bodies.push_back(physicsCreateBox(floor, 20, 0.5f, 20, 0, 0));
    entities.push_back(floor);
    for (int i = 0; i < kBoxes; ++i) {
      const EntityId e = createEntity();
      const btVector3 p = boxPosition(i);
      setPosition(e, p.x(), p.y(), p.z());
      bodies.push_back(physicsCreateBox(e, kHalf, kHalf, kHalf, 2, 0));
      entities.push_back(e);
    }
  }
  ~LayerScene() {
    for (BodyId body : bodies) physicsRemoveBody(body);
    for (EntityId e : entities) destroyEntity(e);
  }
  void run() {
    for (int i = 0; i < kSteps; ++i) {
      physicsStep(kStep);
      physicsSyncForRender();
    }
  }
  float heightOf(int i) const {
    float p[3];
    getWorldPosition(entities[static_cast<size_t>(i) + 1], p);
    return p[1];
  }
};

// The same bodies with the same materials, damping and margins, stepped the same way.
struct DirectScene {
  btDefaultCollisionConfiguration configuration;
  btCollisionDispatcher dispatcher{&configuration};
  btDbvtBroadphase broadphase;
  btSequentialImpulseConstraintSolver solver;
  btDiscreteDynamicsWorld world{&dispatcher, &broadphase, &solver, &configuration};
  std::vector<std::unique_ptr<btCollisionShape>> shapes;
  std::vector<std::unique_ptr<btRigidBody>> bodies;

  btRigidBody* add(std::unique_ptr<btBoxShape> shape, float mass, const btVector3& at) {
    shape->setMargin(0.05f);
    btVector3 inertia(0, 0, 0);
    if (mass > 0) shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, shape.get(), inertia);
    info.m_startWorldTransform = btTransform(btQuaternion::getIdentity(), at);
    info.m_friction = 0.2f;
    info.m_linearDamping = info.m_angularDamping =
        static_cast<btScalar>(1.0 - std::pow(1.0 - 0.05 * kStep, 1.0 / kStep));
    bodies.push_back(std::make_unique<btRigidBody>(info));
    shapes.push_back(std::move(shape));
    world.addRigidBody(bodies.back().get());
    return bodies.back().get();
  }
  DirectScene() {
    world.setGravity(btVector3(0, -9.81f, 0));
    add(std::make_unique<btBoxShape>(btVector3(20, 0.5f, 20)), 0, btVector3(0, -0.5f, 0));
    for (int i = 0; i < kBoxes; ++i) {
      add(std::make_unique<btBoxShape>(btVector3(kHalf, kHalf, kHalf)), 1000 * 8 * kHalf * kHalf * kHalf, boxPosition(i));
    }
  }
  ~DirectScene() {
    for (auto& body : bodies) world.removeRigidBody(body.get());
  }
  void run() {
    for (int i = 0; i < kSteps; ++i) world.stepSimulation(kStep, 0);
  }
  float heightOf(int i) const { return bodies[static_cast<size_t>(i) + 1]->getWorldTransform().getOrigin().y(); }
};

template <typename F>
double secondsOf(F&& f) {
  const auto start = std::chrono::steady_clock::now();
  f();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

void BM_SettlingBoxesAgainstDirectBullet(benchmark::State& state) {
  double layerSeconds = 0, directSeconds = 0;
  int64_t events = 0;
  int iteration = 0;
  for (auto _ : state) {
    g_events = 0;
    state.PauseTiming();
    auto direct = std::make_unique<DirectScene>();
    auto layerScene = std::make_unique<LayerScene>();
    state.ResumeTiming();
    // Alternate which runs first, so that neither always meets a warmed cache.
    if (iteration++ % 2 == 0) {
      directSeconds += secondsOf([&] { direct->run(); });
      layerSeconds += secondsOf([&] { layerScene->run(); });
    } else {
      layerSeconds += secondsOf([&] { layerScene->run(); });
      directSeconds += secondsOf([&] { direct->run(); });
    }
    events += g_events;
    // Both must have settled alike before their times mean anything.
    double below = 0;
    for (int i = 0; i < kBoxes; ++i) below += std::fabs(layerScene->heightOf(i) - direct->heightOf(i));
    if (below / kBoxes > 0.01) {
      state.SkipWithError("the layer and direct Bullet disagree");
      break;
    }
    state.PauseTiming();
    layerScene.reset();
    direct.reset();
    state.ResumeTiming();
  }
  state.counters["ratio"] = layerSeconds / directSeconds;
  state.counters["layer_ms"] = layerSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["direct_ms"] = directSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["events"] = static_cast<double>(events) / static_cast<double>(state.iterations());
}
BENCHMARK(BM_SettlingBoxesAgainstDirectBullet)->Unit(benchmark::kMillisecond)->Iterations(4);

// Rays straight down over the settled boxes' area, through the layer and directly on its world.
btVector3 rayOrigin(int i) {
  return btVector3(-12 + 24 * static_cast<float>(i % 317) / 317, 10, -12 + 24 * static_cast<float>(i % 331) / 331);
}

void BM_RaycastsAgainstDirectRayTest(benchmark::State& state) {
  LayerScene scene;
  scene.run();
  btDiscreteDynamicsWorld& world = *physics::world()->world;
  double layerSeconds = 0, directSeconds = 0;
  int64_t layerHits = 0, directHits = 0;
  for (auto _ : state) {
    directSeconds += secondsOf([&] {
      for (int i = 0; i < kRays; ++i) {
        const btVector3 from = rayOrigin(i);
        const btVector3 to = from + btVector3(0, -20, 0);
        btCollisionWorld::ClosestRayResultCallback hit(from, to);
        hit.m_collisionFilterGroup = hit.m_collisionFilterMask = -1;  // every body, as the layer's pick
        world.rayTest(from, to, hit);
        directHits += hit.hasHit() ? 1 : 0;
        benchmark::DoNotOptimize(hit.m_hitNormalWorld);
      }
    });
    layerSeconds += secondsOf([&] {
      float out[7];
      for (int i = 0; i < kRays; ++i) {
        const btVector3 from = rayOrigin(i);
        layerHits += physicsRaycast(out, from.x(), from.y(), from.z(), 0, -1, 0, 20) != 0 ? 1 : 0;
        benchmark::DoNotOptimize(out);
      }
    });
  }
  if (layerHits != directHits) state.SkipWithError("the layer and direct Bullet hit different bodies");
  state.counters["ratio"] = layerSeconds / directSeconds;
  state.counters["layer_ms"] = layerSeconds / static_cast<double>(state.iterations()) * 1e3;
  state.counters["direct_ms"] = directSeconds / static_cast<double>(state.iterations()) * 1e3;
}
BENCHMARK(BM_RaycastsAgainstDirectRayTest)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace
