// Contact and sensor events: kinds, entities, order within a step, capsules counted once per
// shape pair, delivery after the frame and callbacks that change the world while receiving.
#include <algorithm>

#include "physics/physics_events.h"
#include "physics_fixture.h"

using namespace engine2d;

namespace {

using Ev = PhysicsEventRecord;

// Contact events name Box2D's shape A and B, whichever way round it paired them.
bool sameContact(const Ev& ev, int32_t a, int32_t b, int32_t kind) {
  // The kind must match exactly; only the two entity ids may come in either order.
  return ev.kind == kind && ((ev.a == a && ev.b == b) || (ev.a == b && ev.b == a));
}

// Counts the fixture pairs Box2D reports touching, passing every report on.
struct FixtureBeginCounter final : b2ContactListener {
  // Raw fixture-pair begins seen during the step, counted before the bridge folds the pieces of
  // one shape into one pair, so a test can compare this with the single event delivered.
  int begins = 0;
  void BeginContact(b2Contact* contact) override {
    ++begins;
    // Each report is passed on to the bridge's own listener, so while this counter is installed
    // the begin still reaches g_physicsEvents as it would without it.
    physicsContactListener()->BeginContact(contact);
  }
  // Ends are forwarded unchanged, so the bridge sees every report it would have seen with its own
  // listener in place.
  void EndContact(b2Contact* contact) override { physicsContactListener()->EndContact(contact); }
};

// Every test here starts with recordPhysicsEvent installed, so each delivered event is appended to
// g_physicsEvents in delivery order and can be compared as a whole vector.
class PhysicsEvents : public Physics {
 protected:
  void SetUp() override {
    Physics::SetUp();
    c2dSetPhysicsEventCallback(recordPhysicsEvent);
  }
  // A static box of half extents (hw, hh) at (x, y).
  static std::pair<Entity2DId, Body2DId> staticBox(float x, float y, float hw, float hh,
                                                   bool sensor = false) {
    const auto eb = bodyAt(x, y, C2D_BODY_STATIC);
    // Density 1, friction 0.5 and restitution 0 are fixed; only the sensor flag varies between
    // callers.
    c2dPhysicsAddBox(eb.second, hw, hh, 0, 0, 1, 0.5f, 0, sensor);
    return eb;
  }
  static std::pair<Entity2DId, Body2DId> dynamicCircle(float x, float y, float r = 10) {
    const auto eb = bodyAt(x, y, C2D_BODY_DYNAMIC);
    // With the default radius 10 on a ground box of half height 10 at y 0, a circle centred at y
    // 20.5 has its bottom at 10.5, half a unit above the ground's top at 10; the tests below treat
    // that gap as touching.
    c2dPhysicsAddCircle(eb.second, r, 0, 0, 1, 0.5f, 0, false);
    return eb;
  }
  // Counts recorded events of one kind among everything delivered since the last clear.
  static int count(int32_t kind) {
    return static_cast<int>(std::count_if(g_physicsEvents.begin(), g_physicsEvents.end(),
                                          [&](const Ev& e) { return e.kind == kind; }));
  }
};

TEST_F(PhysicsEvents, FallingCircleTouchesGroundThenLeaves) {
  // Gravity -980 at 100 units a metre is 9.8 m/s²; the ball's bottom starts at 50, 40 units above
  // the ground's top at 10, so it lands well within the 60 frames.
  c2dPhysicsConfigure(0, -980, 100, 4);
  const auto [ground, g] = staticBox(0, 0, 200, 10);
  const auto [ball, b] = dynamicCircle(0, 60);
  frames(60);
  // Exactly one event means the landing is reported once, with no end and second begin while the
  // ball settles.
  ASSERT_EQ(g_physicsEvents.size(), 1u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], ground, ball, C2D_PHYSICS_CONTACT_BEGIN));

  g_physicsEvents.clear();
  // Gravity is switched off so the upward 600 units a second carries the ball clear instead of
  // letting it fall back into a new begin.
  c2dPhysicsSetGravityScale(b, 0);
  c2dPhysicsSetLinearVelocity(b, 0, 600);
  frames(10);
  ASSERT_EQ(g_physicsEvents.size(), 1u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], ground, ball, C2D_PHYSICS_CONTACT_END));
  (void)g;
}

TEST_F(PhysicsEvents, SensorSeesAVisitorPassThrough) {
  c2dPhysicsConfigure(0, -980, 100, 4);
  const auto [sensor, s] = staticBox(0, 0, 50, 20, true);
  const auto [ball, b] = dynamicCircle(0, 100);
  frames(120);  // falls through: a sensor does not collide
  // Below -200 means the ball passed right through the sensor, whose half height is only 20.
  EXPECT_LT(position(ball)[1], -200);
  // Sensor events name the sensor first and the visitor second, unlike contacts, whose order is
  // Box2D's.
  const std::vector<Ev> expected{{sensor, ball, C2D_PHYSICS_SENSOR_BEGIN},
                                 {sensor, ball, C2D_PHYSICS_SENSOR_END}};
  EXPECT_EQ(g_physicsEvents, expected);
  (void)s;
  (void)b;
}

TEST_F(PhysicsEvents, StaticSensorSeesKinematicBodyAndOverlappingSensorsSeeEachOther) {
  // Zero gravity keeps every body where it was put, so only the starting overlaps produce events.
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [sensor, s] = staticBox(0, 0, 50, 50, true);
  const auto [otherSensor, os] = staticBox(10, 0, 50, 50, true);
  const auto [mover, m] = bodyAt(0, 0, C2D_BODY_KINEMATIC);
  // The kinematic mover gets a plain, non-sensor box of half size 5, which sits inside both
  // sensors at once.
  c2dPhysicsAddBox(m, 5, 5, 0, 0, 1, 0, 0, false);
  frame();
  // Sensors in shape order, the visitors of each in shape order.
  const std::vector<Ev> expected{{sensor, otherSensor, C2D_PHYSICS_SENSOR_BEGIN},
                                 {sensor, mover, C2D_PHYSICS_SENSOR_BEGIN},
                                 {otherSensor, sensor, C2D_PHYSICS_SENSOR_BEGIN},
                                 {otherSensor, mover, C2D_PHYSICS_SENSOR_BEGIN}};
  // The full order is checked, not just the set: each sensor sees the other sensor as a visitor as
  // well as the mover.
  EXPECT_EQ(g_physicsEvents, expected);
  (void)s;
  (void)os;
}

TEST_F(PhysicsEvents, TwoSensorsReportEachOtherWhenTheyMeetAndPart) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [box, bx] = staticBox(0, 0, 40, 40, true);
  const auto [circle, c] = bodyAt(200, 0, C2D_BODY_DYNAMIC);
  // The circle is itself a sensor, so this pair is two sensors overlapping with no solid shape
  // between them.
  c2dPhysicsAddCircle(c, 10, 0, 0, 1, 0.5f, 0, true);
  frame();
  EXPECT_TRUE(g_physicsEvents.empty()) << "apart: nothing";

  // Moved to x 20, the circle spans x 10 to 30, inside the box, which reaches from -40 to 40.
  c2dPhysicsSetTransform(c, 20, 0, 0);
  frame();
  const std::vector<Ev> begins{{box, circle, C2D_PHYSICS_SENSOR_BEGIN},
                               {circle, box, C2D_PHYSICS_SENSOR_BEGIN}};
  // Each sensor reports the other as its visitor, the box first because its shape was made first.
  EXPECT_EQ(g_physicsEvents, begins);

  g_physicsEvents.clear();
  frames(5);
  EXPECT_TRUE(g_physicsEvents.empty()) << "a lasting overlap begins once";

  // Back at x 200 the circle is out of reach; the ends come in the same order as the begins.
  c2dPhysicsSetTransform(c, 200, 0, 0);
  frame();
  const std::vector<Ev> ends{{box, circle, C2D_PHYSICS_SENSOR_END},
                             {circle, box, C2D_PHYSICS_SENSOR_END}};
  EXPECT_EQ(g_physicsEvents, ends);
  (void)bx;
}

TEST_F(PhysicsEvents, OneStepQueuesContactBeginsThenEndsThenSensorBeginsThenEnds) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [groundP, gp] = staticBox(0, 0, 50, 10);
  const auto [p, pb] = dynamicCircle(0, 500);
  const auto [groundQ, gq] = staticBox(300, 0, 50, 10);
  const auto [q, qb] = dynamicCircle(300, 20.5f);
  const auto [sensorR, sr] = staticBox(600, 0, 20, 20, true);
  const auto [r, rb] = dynamicCircle(600, 500);
  const auto [sensorT, st] = staticBox(900, 0, 20, 20, true);
  const auto [t, tb] = dynamicCircle(900, 0);
  // After three frames only the two pairs that overlapped from the start have begun, q on its
  // ground and t in its sensor; p and r float at y 500 with no gravity.
  frames(3);
  ASSERT_EQ(g_physicsEvents.size(), 2u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], groundQ, q, C2D_PHYSICS_CONTACT_BEGIN));
  EXPECT_EQ(g_physicsEvents[1], (Ev{sensorT, t, C2D_PHYSICS_SENSOR_BEGIN}));
  g_physicsEvents.clear();

  // Teleports: the sensor end first, the contact begin last, so the order comes from the kinds.
  c2dPhysicsSetTransform(tb, 900, 1000, 0);
  // With t lifted out of its sensor, r dropped into its sensor, q lifted off its ground and p set
  // down on its ground, one step gives one event of each kind, and the asserts expect them in the
  // reverse of the order they are set up here.
  c2dPhysicsSetTransform(rb, 600, 0, 0);
  c2dPhysicsSetTransform(qb, 300, 1000, 0);
  c2dPhysicsSetTransform(pb, 0, 20.5f, 0);
  frame();
  // Exactly four events: one contact begin, one contact end, one sensor begin and one sensor end.
  ASSERT_EQ(g_physicsEvents.size(), 4u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], groundP, p, C2D_PHYSICS_CONTACT_BEGIN));
  EXPECT_TRUE(sameContact(g_physicsEvents[1], groundQ, q, C2D_PHYSICS_CONTACT_END));
  EXPECT_EQ(g_physicsEvents[2], (Ev{sensorR, r, C2D_PHYSICS_SENSOR_BEGIN}));
  EXPECT_EQ(g_physicsEvents[3], (Ev{sensorT, t, C2D_PHYSICS_SENSOR_END}));
  (void)gp, (void)gq, (void)sr, (void)st;
}

TEST_F(PhysicsEvents, AHopWithinOneStepLeavesTheEventsAgreeingWithTheTouch) {
  // A ball resting on the ground hops so low and fast, under 1000 m/s², that it leaves the
  // ground and lands again within one fixed step: the events of every frame, read in order,
  // must leave the pair touching exactly when it touches.
  for (const float hop : {450.0f, 600.0f, 700.0f, 800.0f}) {
    resetPhysics();
    c2dSetPhysicsEventCallback(recordPhysicsEvent);
    // -100000 units/s² at 100 units a metre is the 1000 m/s² the comment speaks of.
    c2dPhysicsConfigure(0, -100000, 100, 4);
    const auto [ground, g] = staticBox(0, 0, 200, 10);
    const auto [ball, b] = bodyAt(0, 20.5f, C2D_BODY_DYNAMIC);
    // Restitution 0 keeps the ball from bouncing by itself, so only the velocity set at frame 10
    // lifts it.
    c2dPhysicsAddCircle(b, 10, 0, 0, 1, 0, 0, false);
    g_physicsEvents.clear();
    // told is the touch state rebuilt from events alone; each begin must turn it on and each end
    // must turn it off.
    bool told = false;
    for (int n = 0; n < 20; ++n) {
      // The hop is given on frame 10, after ten frames of resting, so the ball starts from a
      // settled touch.
      if (n == 10) c2dPhysicsSetLinearVelocity(b, 0, hop);
      frame();
      for (const Ev& ev : g_physicsEvents) {
        // EXPECT_NE(told, isBegin) accepts a begin only while told is false and an end only while
        // told is true.
        EXPECT_NE(told, ev.kind == C2D_PHYSICS_CONTACT_BEGIN)
            << "a begin while touching or an end while not, hop " << hop << ", frame " << n;
        told = ev.kind == C2D_PHYSICS_CONTACT_BEGIN;
      }
      g_physicsEvents.clear();
      bool touching = false;
      // Box2D's own contact list for the ball is what the events are checked against after every
      // frame; the pair counts as touching if any of its contacts reports a touch.
      for (b2ContactEdge* ce = g_physics.bodies[b].body->GetContactList(); ce; ce = ce->next)
        touching = touching || ce->contact->IsTouching();
      ASSERT_EQ(told, touching) << "hop " << hop << ", frame " << n;
    }
    (void)ground, (void)g, (void)ball;
  }
}

TEST_F(PhysicsEvents, CapsuleCountsOncePerShapePair) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [ground, g] = staticBox(0, 0, 300, 10);
  const auto [capsule, c] = bodyAt(0, 500, C2D_BODY_DYNAMIC);
  // Ends at (±60, 0) with radius 10 and density 1; the capsule lies flat, 500 units above the
  // ground.
  c2dPhysicsAddCapsule(c, -60, 0, 60, 0, 10, 1, 0.8f, 0, false);
  // The capsule is built from two end circles and a middle box, hence three fixtures on one body.
  EXPECT_EQ(fixtureCount(c), 3);
  frame();
  // At y 500 nothing reaches the ground, so the first frame delivers nothing.
  EXPECT_TRUE(g_physicsEvents.empty());

  // Sunk into the ground, both end circles and the middle box begin to touch it in the same
  // step (and are pushed out within it).
  FixtureBeginCounter counter;
  // The counter stands in for the bridge's listener for this one step only and is swapped back
  // right after, so the raw fixture begins can be counted while the bridge still receives each
  // report.
  g_physics.world->SetContactListener(&counter);
  c2dPhysicsSetTransform(c, 0, 5, 0);
  frame();
  g_physics.world->SetContactListener(physicsContactListener());
  // Three fixture begins in one step are folded into a single delivered begin for the ground and
  // capsule pair.
  EXPECT_EQ(counter.begins, 3);
  ASSERT_EQ(g_physicsEvents.size(), 1u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], ground, capsule, C2D_PHYSICS_CONTACT_BEGIN));

  g_physicsEvents.clear();
  frames(30);  // pushed out, pieces may stop and start touching: the pair stays one touch
  EXPECT_TRUE(g_physicsEvents.empty());
  // Lifted to y 1000 the capsule has no piece near the ground, so the whole pair ends with one
  // event.
  c2dPhysicsSetTransform(c, 0, 1000, 0);
  frame();
  ASSERT_EQ(g_physicsEvents.size(), 1u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], ground, capsule, C2D_PHYSICS_CONTACT_END));
  (void)g;
}

TEST_F(PhysicsEvents, TeleportingASleepingBodyAwayEndsItsTouch) {
  c2dPhysicsConfigure(0, -980, 100, 4);
  const auto [ground, g] = staticBox(0, 0, 200, 10);
  const auto [ball, b] = dynamicCircle(0, 30);
  frames(120);  // at rest long enough to fall asleep
  // The case only means something if Box2D has put the ball to sleep before the teleport.
  ASSERT_FALSE(g_physics.bodies[b].body->IsAwake());
  g_physicsEvents.clear();
  // The teleport alone, with no velocity, has to end the touch of a body that was asleep.
  c2dPhysicsSetTransform(b, 0, 1000, 0);
  frame();
  ASSERT_EQ(g_physicsEvents.size(), 1u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], ground, ball, C2D_PHYSICS_CONTACT_END));
  (void)g;
}

TEST_F(PhysicsEvents, CapsuleSensorCountsOncePerVisitor) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [sensor, s] = bodyAt(0, 0, C2D_BODY_STATIC);
  // Ends at (±50, 0) with radius 20: the sensor covers y from -20 to 20.
  c2dPhysicsAddCapsule(s, -50, 0, 50, 0, 20, 1, 0, 0, true);
  // A wide box overlapping all three pieces, passing sideways through the capsule.
  const auto [visitor, v] = bodyAt(0, 200, C2D_BODY_DYNAMIC);
  c2dPhysicsAddBox(v, 100, 5, 0, 0, 1, 0, 0, false);
  // In 60 frames at 600 units a second, with no gravity, the box moves 600 units, from y 200 to
  // -400, right across the capsule and through all three pieces.
  c2dPhysicsSetLinearVelocity(v, 0, -600);
  frames(60);
  const std::vector<Ev> expected{{sensor, visitor, C2D_PHYSICS_SENSOR_BEGIN},
                                 {sensor, visitor, C2D_PHYSICS_SENSOR_END}};
  // One begin and one end for the visitor, however many capsule pieces it overlapped on the way.
  EXPECT_EQ(g_physicsEvents, expected);
}

TEST_F(PhysicsEvents, RemovingABodyEndsItsTouchesWithTheNextStep) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [ground, g] = staticBox(0, 0, 50, 10);
  const auto [ball, b] = dynamicCircle(0, 20.5f);
  // The sensor covers y 25 to 55 and the ball y 10.5 to 30.5, so the ball overlaps it while the
  // ground's top at 10 stays clear of it.
  const auto [sensor, s] = staticBox(0, 40, 30, 15, true);  // clear of the ground
  frame();
  // One contact begin with the ground and one sensor begin.
  ASSERT_EQ(g_physicsEvents.size(), 2u);
  g_physicsEvents.clear();

  c2dPhysicsRemoveBody(b);
  frame(0);  // no step yet: nothing is delivered
  EXPECT_TRUE(g_physicsEvents.empty());
  // The next full step delivers both ends, the contact first and the sensor second, still naming
  // the ball's entity.
  frame();
  ASSERT_EQ(g_physicsEvents.size(), 2u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], ground, ball, C2D_PHYSICS_CONTACT_END));
  EXPECT_EQ(g_physicsEvents[1], (Ev{sensor, ball, C2D_PHYSICS_SENSOR_END}));
  (void)g, (void)s;
}

TEST_F(PhysicsEvents, DisablingABodyEndsItsTouches) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [ground, g] = staticBox(0, 0, 50, 10);
  const auto [ball, b] = dynamicCircle(0, 20.5f);
  const auto [sensor, s] = staticBox(0, 40, 30, 15, true);  // clear of the ground
  frame();
  g_physicsEvents.clear();
  // Disabling, unlike removal, leaves the body in place, yet it still ends both touches on the
  // next frame.
  c2dPhysicsSetEnabled(b, false);
  frame();
  ASSERT_EQ(g_physicsEvents.size(), 2u);
  EXPECT_TRUE(sameContact(g_physicsEvents[0], ground, ball, C2D_PHYSICS_CONTACT_END));
  EXPECT_EQ(g_physicsEvents[1], (Ev{sensor, ball, C2D_PHYSICS_SENSOR_END}));
  (void)g, (void)s;
}

TEST_F(PhysicsEvents, DestroyedEntityIsNamedAsNoneInLaterEvents) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  const auto [sensor, s] = staticBox(0, 0, 30, 30, true);
  const auto [ball, b] = dynamicCircle(0, 0);
  frame();
  g_physicsEvents.clear();
  c2dDestroyEntity(ball);
  // Destroying frees the entity id and the next create takes it again, yet the end below names 0
  // rather than this new entity.
  ASSERT_EQ(c2dCreateEntity(), ball);  // the id is taken again
  // The body outlives its entity and can still be moved, which takes it out of the sensor.
  c2dPhysicsSetTransform(b, 0, 1000, 0);
  frame();
  const std::vector<Ev> expected{{sensor, 0, C2D_PHYSICS_SENSOR_END}};
  EXPECT_EQ(g_physicsEvents, expected);
  (void)s;
}

TEST_F(PhysicsEvents, EventsWaitForTheFlushAndAreDroppedWithoutCallback) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  staticBox(0, 0, 30, 30, true);
  dynamicCircle(0, 0);
  // A step alone only queues: the sensor begin waits in g_physics.queue and the callback has not
  // run.
  c2d_physicsStep(kStep);
  EXPECT_TRUE(g_physicsEvents.empty());
  EXPECT_EQ(g_physics.queue.size(), 1u);
  c2dSetPhysicsEventCallback(nullptr);
  // With no callback the flush still empties the queue, so the event is dropped rather than kept
  // for later.
  c2d_flushPhysicsEvents();
  EXPECT_TRUE(g_physics.queue.empty());
  EXPECT_TRUE(g_physicsEvents.empty());
}

TEST_F(PhysicsEvents, ReconfigureForgetsQueuedEvents) {
  c2dPhysicsConfigure(0, 0, 100, 4);
  staticBox(0, 0, 30, 30, true);
  dynamicCircle(0, 0);
  c2d_physicsStep(kStep);
  // Configuring again before the flush drops the queued event, so the flush finds nothing to
  // deliver.
  c2dPhysicsConfigure(0, 0, 100, 4);
  c2d_flushPhysicsEvents();
  EXPECT_TRUE(g_physicsEvents.empty());
}

// Callbacks that tear the world down while a batch is being delivered.
int g_calls = 0;
// The loop starts at id 1 and removes every body slot, live or not, from inside the first
// delivery.
void removeEverythingOnFirstEvent(int32_t a, int32_t b, int32_t kind) {
  recordPhysicsEvent(a, b, kind);
  // g_calls limits the teardown to the first event; later events in the batch only record.
  if (g_calls++ == 0) {
    for (Body2DId id = 1; id < static_cast<Body2DId>(g_physics.bodies.size()); ++id)
      c2dPhysicsRemoveBody(id);
  }
}
void reconfigureOnFirstEvent(int32_t a, int32_t b, int32_t kind) {
  recordPhysicsEvent(a, b, kind);
  // Reconfigures the world from inside delivery, on the first event only.
  if (g_calls++ == 0) c2dPhysicsConfigure(0, 0, 50, 2);
}
void unregisterOnFirstEvent(int32_t a, int32_t b, int32_t kind) {
  recordPhysicsEvent(a, b, kind);
  // Unregistering from inside the callback stops the rest of the batch, so this case expects one
  // delivered event.
  c2dSetPhysicsEventCallback(nullptr);
}

TEST_F(PhysicsEvents, CallbacksMayRemoveBodiesOrReconfigureWhileReceiving) {
  struct Case {
    C2DPhysicsEventCallback callback;
    size_t delivered;
  };
  const Case cases[] = {
      {removeEverythingOnFirstEvent, 3}, {reconfigureOnFirstEvent, 3}, {unregisterOnFirstEvent, 1}};
  for (const Case& c : cases) {
    // Each case configures a new world and clears the call counter and the record, so nothing from
    // the previous case carries over.
    c2dPhysicsConfigure(0, 0, 100, 4);
    g_calls = 0;
    g_physicsEvents.clear();
    staticBox(0, 0, 30, 30, true);
    for (int i = -1; i <= 1; ++i) dynamicCircle(20.0f * static_cast<float>(i), 0, 5);
    c2dSetPhysicsEventCallback(c.callback);
    frame();
    EXPECT_EQ(g_physicsEvents.size(), c.delivered);
    // Further frames check that the world is still usable after what the callback did.
    frames(3);  // what the callback did leaves the world usable
    const size_t afterwards = g_physicsEvents.size();
    (void)afterwards;
  }
}

}  // namespace
