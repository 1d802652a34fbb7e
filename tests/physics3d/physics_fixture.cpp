/*
 * Sets up each physics test and gives the helpers tests drive it with. SetUp resets the layer on
 * the no-op backend, installs the physics hooks and inits, then sets defaults: no event callback,
 * interpolation on, gravity of -9.81 on y and a step clock that always reads zero. frame pairs one
 * physics step with a pose sync. recordedEvents is a function-local static that outlives each test
 * until SetUp or startRecording clears it.
 */
#include "physics_fixture.h"

#include "../engine3d/layer_fixture.h"

namespace creator3d::test {

void PhysicsLayer::SetUp() {
  setenv("VANTREL_3D_BACKEND", "noop", 1);
  resetLayer();
  installPhysicsHooks();
  init();
  ASSERT_TRUE(hasEngine());
  setPhysicsEventFunc(nullptr);
  setPhysicsInterpolation(true);
  physicsConfigure(0, -9.81f, 0, 4096);
  // Every step fits in a frame's budget, whatever the machine; the budget's tests bring a clock.
  physics::state().stepClock = [] { return 0.0; };
  recordedEvents().clear();
}

void PhysicsLayer::TearDown() {
  setPhysicsEventFunc(nullptr);
  resetLayer();
}

void frame(float dt) {
  physicsStep(dt);
  physicsSyncForRender();
}

void frames(int count, float dt) {
  for (int i = 0; i < count; ++i) frame(dt);
}

EntityId entityAt(float x, float y, float z, EntityId parent) {
  const EntityId entity = createEntity();
  if (parent != 0) setParent(entity, parent, false);
  setPosition(entity, x, y, z);
  return entity;
}

std::array<float, 16> worldMatrix(EntityId entity) {
  std::array<float, 16> m{};
  getWorldMatrix(entity, m.data());
  return m;
}

std::array<float, 3> worldPosition(EntityId entity) {
  std::array<float, 3> p{};
  getWorldPosition(entity, p.data());
  return p;
}

btVector3 bodyPosition(BodyId body) {
  const physics::Body* found = physics::bodyAt(body);
  // An id with no body answers the origin instead of dereferencing a null body.
  return found == nullptr ? btVector3(0, 0, 0) : found->rigid->getWorldTransform().getOrigin();
}

std::vector<RecordedEvent>& recordedEvents() {
  static std::vector<RecordedEvent> events;
  return events;
}

void startRecording() {
  recordedEvents().clear();
  setPhysicsEventFunc([](EntityId a, EntityId b, int32_t kind) { recordedEvents().push_back({a, b, kind}); });
}

}  // namespace creator3d::test
