// Contact events: a box falling on a floor, their order and timing, pairs that stay silent,
// sensors, and bodies removed or entities destroyed before delivery.
#include "physics_fixture.h"

#include "layer_state.h"

#include <algorithm>
#include <string>

namespace creator3d::test {
namespace {

using ContactEvents = PhysicsLayer;

struct Scene {
  EntityId floor = 0;
  EntityId box = 0;
  BodyId floorBody = 0;
  BodyId boxBody = 0;
};

// A static floor with its top at y = 0 and a unit box dropped from `height`.
Scene fallingBox(float height) {
  Scene s;
  s.floor = entityAt(0, -0.5f, 0);
  s.floorBody = physicsCreateBox(s.floor, 10, 0.5f, 10, 0, 0);
  s.box = entityAt(0, height, 0);
  s.boxBody = physicsCreateBox(s.box, 0.5f, 0.5f, 0.5f, 2, 0);
  return s;
}

// Frames until the recorded events number `count` (at most `limit` frames); the frames run.
int framesUntilEvents(size_t count, int limit = 600) {
  for (int i = 1; i <= limit; ++i) {
    frame();
    if (recordedEvents().size() >= count) return i;
  }
  return -1;
}

TEST_F(ContactEvents, AFallingBoxTouchesOnceAndPartsOnceWithTheDynamicBodyFirst) {
  const Scene s = fallingBox(2);
  startRecording();
  // 1.5 m of fall takes about 0.55 s.
  const int touched = framesUntilEvents(1);
  EXPECT_GT(touched, 25);
  EXPECT_LT(touched, 40);
  frames(120);
  ASSERT_EQ(recordedEvents().size(), 1u);
  EXPECT_EQ(recordedEvents()[0], (RecordedEvent{s.box, s.floor, 0}));
  physicsSetLinearVelocity(s.boxBody, 0, 10, 0);
  EXPECT_GT(framesUntilEvents(2, 30), 0);
  ASSERT_EQ(recordedEvents().size(), 2u);
  EXPECT_EQ(recordedEvents()[1], (RecordedEvent{s.box, s.floor, 1}));
}

TEST_F(ContactEvents, EventsArriveInsideTheFrameUpdateBeforeTheLateCallback) {
  fallingBox(0.51f);
  static std::vector<std::string> order;
  order.clear();
  setPhysicsEventFunc([](EntityId, EntityId, int32_t kind) { order.push_back("event " + std::to_string(kind)); });
  setUpdateFuncs([](float) { order.push_back("early"); }, [](float) { order.push_back("late"); });
  openScene(createScene());
  int64_t t = 1000;
  for (int i = 0; i < 20; ++i, t += 17) updateFrame(t);
  setUpdateFuncs(nullptr, nullptr);
  const auto event = std::find(order.begin(), order.end(), "event 0");
  ASSERT_NE(event, order.end());
  EXPECT_EQ(std::count(order.begin(), order.end(), "event 0"), 1);
  EXPECT_EQ(*(event - 1), "early");
  EXPECT_EQ(*(event + 1), "late");
}

TEST_F(ContactEvents, StaticPairsAndQueryOnlyBodiesStaySilent) {
  startRecording();
  // Two overlapping static boxes, a kinematic box crossing a static one.
  physicsCreateBox(entityAt(0, 0, 0), 1, 1, 1, 0, 0);
  physicsCreateBox(entityAt(0.5f, 0, 0), 1, 1, 1, 0, 0);
  const BodyId sweeper = physicsCreateBox(entityAt(-5, 0, 0), 1, 1, 1, 1, 0);
  physicsSetLinearVelocity(sweeper, 5, 0, 0);
  // A box falling through a query-only slab.
  const EntityId slab = entityAt(20, 0, 0);
  physicsCreateBody(slab, physicsBuildBox(5, 0.5f, 5), 0, 0, false, true);
  const EntityId box = entityAt(20, 2, 0);
  const BodyId boxBody = physicsCreateBox(box, 0.5f, 0.5f, 0.5f, 2, 0);
  frames(120);
  EXPECT_TRUE(recordedEvents().empty());
  EXPECT_LT(bodyPosition(boxBody).y(), -5);
}

TEST_F(ContactEvents, SensorsReportContactsWithoutStoppingAnything) {
  startRecording();
  const EntityId gate = entityAt(0, 0, 0);
  physicsCreateBody(gate, physicsBuildBox(2, 0.25f, 2), 0, 0, true, false);
  const EntityId box = entityAt(0, 1.5f, 0);
  const BodyId boxBody = physicsCreateBox(box, 0.5f, 0.5f, 0.5f, 2, 0);
  frames(120);
  EXPECT_LT(bodyPosition(boxBody).y(), -3);
  const std::vector<RecordedEvent> expected = {{box, gate, 0}, {box, gate, 1}};
  EXPECT_EQ(recordedEvents(), expected);
}

TEST_F(ContactEvents, RemovingATouchingBodyDropsItsEndEvent) {
  const Scene s = fallingBox(0.6f);
  startRecording();
  ASSERT_GT(framesUntilEvents(1), 0);
  physicsRemoveBody(s.boxBody);
  frames(30);
  EXPECT_EQ(recordedEvents().size(), 1u);
}

TEST_F(ContactEvents, ADestroyedEntityIsNamedByNoLaterEventHitOrPose) {
  // A box already inside a floor and a sensor touches both in the first step.
  const EntityId floor = entityAt(0, -0.5f, 0);
  physicsCreateBox(floor, 10, 0.5f, 10, 0, 0);
  const EntityId sensor = entityAt(0, 0.5f, 0);
  physicsCreateBody(sensor, physicsBuildBox(3, 0.5f, 3), 0, 0, true, false);
  static EntityId box;
  box = entityAt(0, 0.45f, 0);
  physicsCreateBox(box, 0.5f, 0.5f, 0.5f, 2, 0);
  static std::vector<RecordedEvent> seen;
  seen.clear();
  setPhysicsEventFunc([](EntityId a, EntityId b, int32_t kind) {
    seen.push_back({a, b, kind});
    destroyEntity(box);
  });
  frames(10);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0].a, box);
  EXPECT_EQ(physicsRaycast(nullptr, 0, 5, 0, 0, -1, 0, 10), sensor);
  EXPECT_TRUE(physics::world()->records.find(box) == physics::world()->records.end());
}

TEST_F(ContactEvents, TheCallbackCanBeReplacedOrClearedBetweenFrames) {
  fallingBox(0.52f);
  frames(5);
  EXPECT_TRUE(recordedEvents().empty());  // no callback: events are dropped, not kept
  startRecording();
  frames(5);
  EXPECT_TRUE(recordedEvents().empty());
}

}  // namespace
}  // namespace creator3d::test
