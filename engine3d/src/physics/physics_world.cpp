// The physics world: its settings, building and tearing down, the layer table and the hooks that
// put physics into the engine's start, teardown, frame and entity destruction.
#include "entity_access.h"
#include "physics_state.h"
#include "platform/print_line.h"
#include "platform/throttled_count.h"

#include <BulletCollision/CollisionDispatch/btManifoldResult.h>

#include <algorithm>
#include <cmath>
#include <string>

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
  auto w = std::make_unique<PhysicsWorld>();
  w->capacity = s.capacity;
  w->configuration = std::make_unique<btDefaultCollisionConfiguration>();
  w->dispatcher = std::make_unique<btCollisionDispatcher>(w->configuration.get());
  w->broadphase = std::make_unique<btDbvtBroadphase>();
  w->solver = std::make_unique<btSequentialImpulseConstraintSolver>();
  w->world = makeSpeedLimitedWorld(w->dispatcher.get(), w->broadphase.get(), w->solver.get(), w->configuration.get());
  w->world->getPairCache()->setOverlapFilterCallback(&w->filter);
  w->filter.pairs = w->world->getPairCache();
  w->filter.budget = static_cast<size_t>(kPairsPerBody) * w->capacity;
  w->world->setGravity(s.gravity);
  gCalculateCombinedFrictionCallback = &combinedFriction;
  gCalculateCombinedRestitutionCallback = &combinedRestitution;
  s.world = std::move(w);
  noteWakeChange();
}

void tearDown(PhysicsState& s) {
  if (s.world == nullptr) return;
  noteWakeChange();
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

namespace {

bool layersMeet(btBroadphaseProxy* a, btBroadphaseProxy* b) {
  if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0) return false;
  if ((b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0) return false;
  const Body* first = bodyOf(static_cast<const btCollisionObject*>(a->m_clientObject));
  const Body* second = bodyOf(static_cast<const btCollisionObject*>(b->m_clientObject));
  if (first == nullptr || second == nullptr) return false;
  if (first->motion == kDynamic || second->motion == kDynamic) return true;
  // Without a dynamic body only a kinematic body meeting a sensor counts.
  return (first->motion == kKinematic && second->sensor) || (second->motion == kKinematic && first->sensor);
}

// Declined pairs are told in a line: the first at once, then at most one a second with the count
// so far (a heap declines millions of pairs a step, and the broad phase offers each again
// whenever one of its bodies moves). The clock is read only every so many declines.
void noteDeclinedPair(size_t budget) {
  static platform::ThrottledCount declined(65536);
  if (!declined.note()) return;
  platform::printErrorLine("3D physics: declined touching pairs past the bound of " + std::to_string(budget) +
                           " pairs: " + std::to_string(declined.count()) + " offers so far");
}

}  // namespace

bool LayerPairFilter::needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const {
  if (!layersMeet(a, b)) return false;
  if (pairs == nullptr || static_cast<size_t>(pairs->getNumOverlappingPairs()) < budget) return true;
  // A pair already held, offered again while its boxes overlap, stays held: declining the offer
  // only spares the cache a lookup. Such offers count with the declined ones.
  noteDeclinedPair(budget);
  return false;
}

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
