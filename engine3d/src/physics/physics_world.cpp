// The physics world: its settings, building and tearing down, and the hooks that put physics into
// the engine's start, teardown, frame and entity destruction. The layer table lives in the broad
// phase (physics_broadphase.cpp), which offers only pairs of bodies that meet.
#include "entity_access.h"
#include "physics_memory.h"
#include "physics_state.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>

namespace creator3d {
namespace physics {
namespace {

// Friction as the geometric mean and restitution as the larger of the two bodies' values.
btScalar combinedFriction(const btCollisionObject* a, const btCollisionObject* b) {
  return std::sqrt(a->getFriction() * b->getFriction());
}

btScalar combinedRestitution(const btCollisionObject* a, const btCollisionObject* b) {
  return std::max(a->getRestitution(), b->getRestitution());
}

void destroyBodiesOf(EntityId entity);

void buildWorld(PhysicsState& s) {
  allocateBulletBlocksOnHugePages();
  auto w = std::make_unique<PhysicsWorld>();
  w->capacity = s.capacity;
  w->configuration = makeCollisionConfiguration();
  w->dispatcher = std::make_unique<ContactDispatcher>(w->configuration.get());
  w->broadphase = std::make_unique<BoundedBroadphase>(BroadphaseBounds{kCrowdOverlaps, kPairsPerBody});
  w->solver = makeSolver();
  w->world = makeSpeedLimitedWorld(w->dispatcher.get(), w->broadphase.get(), w->solver.get(), w->configuration.get());
  w->world->setGravity(s.gravity);
  // Bullet grows a dynamic body's box by the motion of the coming step, for continuous collision,
  // which no body here uses: contacts come from the present poses alone. Without it a falling pile
  // holds fewer pairs (a lattice of 10 cm boxes dropped from 20 m: half as many).
  w->world->getDispatchInfo().m_useContinuous = false;
  gCalculateCombinedFrictionCallback = &combinedFriction;
  gCalculateCombinedRestitutionCallback = &combinedRestitution;
  s.world = std::move(w);
  noteWakeChange();
}

void tearDown(PhysicsState& s) {
  if (s.world == nullptr) return;
  noteWakeChange();
  endWorldDeclines();
  releaseCharacters();
  PhysicsWorld& w = *s.world;
  for (auto& [id, body] : w.bodies) w.world->removeRigidBody(body->rigid.get());
  w.bodies.clear();
  w.records.clear();
  w.bodiesOfEntity.clear();
  w.kinematicBodies.clear();
  w.world.reset();
  w.solver.reset();
  w.broadphase.reset();
  w.dispatcher.reset();
  w.configuration.reset();
  s.world.reset();
  s.shapes.clear();
  std::lock_guard lock(s.eventMutex);
  s.events.clear();
}

// A destroyed entity takes its bodies and characters with it.
void destroyBodiesOf(EntityId entity) {
  PhysicsWorld* w = world();
  if (w == nullptr) return;
  destroyCharactersOf(entity);
  auto found = w->bodiesOfEntity.find(entity);
  if (found == w->bodiesOfEntity.end()) return;
  const std::vector<BodyId> ids = found->second;
  for (BodyId id : ids) removeBodyNow(*w, id);
  w->records.erase(entity);
}

}  // namespace

PhysicsState& state() {
  static auto* s = new PhysicsState();
  return *s;
}

PhysicsWorld* world() {
  PhysicsState& s = state();
  if (!hasEngine()) return nullptr;
  return s.world.get();
}

PhysicsWorld* ensureWorld() {
  if (!hasEngine()) return nullptr;
  physicsInit();
  return state().world.get();
}

Body* bodyAt(BodyId id) {
  PhysicsWorld* w = world();
  if (w == nullptr || id == 0) return nullptr;
  auto found = w->bodies.find(id);
  return found == w->bodies.end() ? nullptr : found->second.get();
}

Body* bodyOf(const btCollisionObject* object) {
  return object == nullptr ? nullptr : static_cast<Body*>(object->getUserPointer());
}

namespace {

void installHooks() {
  LayerHooks& hooks = layer().hooks;
  hooks.physicsInit = &creator3d::physicsInit;
  hooks.physicsShutdown = &creator3d::physicsShutdown;
  hooks.physicsStep = &creator3d::physicsStep;
  hooks.physicsSyncForRender = &creator3d::physicsSyncForRender;
  hooks.physicsAdvances = &creator3d::physicsAdvances;
  entityHooks().destroyBodiesOf = &destroyBodiesOf;
}

[[maybe_unused]] const bool kHooksInstalled = [] {
  installHooks();
  return true;
}();
}  // namespace

}  // namespace physics

using namespace physics;

void installPhysicsHooks() { physics::installHooks(); }

void physicsInit() {
  PhysicsState& s = state();
  if (!hasEngine() || s.world != nullptr) return;
  buildWorld(s);
}

void physicsShutdown() { tearDown(state()); }

// Kept also while no engine or world exists: the world built next takes these settings.
void physicsConfigure(float gx, float gy, float gz, uint32_t capacity) {
  if (!allFinite({gx, gy, gz})) return;
  PhysicsState& s = state();
  s.gravity = btVector3(gx, gy, gz);
  if (capacity != 0) {
    s.capacity = std::min(capacity, kMaxCapacity);
    if (s.world != nullptr && s.world->bodies.empty()) {
      tearDown(s);
      buildWorld(s);
      return;
    }
  }
  if (s.world != nullptr) s.world->world->setGravity(s.gravity);
}

void setPhysicsInterpolation(bool on) {
  state().interpolate = on;
  noteWakeChange();
}

// Registered also before the engine exists: the bridge registers its one entry whenever a script
// sets its function, which must still reach the engine built later.
void setPhysicsEventFunc(PhysicsEventFunc callback) { state().eventFunc = callback; }

}  // namespace creator3d
