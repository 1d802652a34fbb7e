// Shapes, bodies, ids, capacity, configuration and masses, and the layer without an engine.
#include "physics_fixture.h"

#include "../engine3d/layer_fixture.h"

#include <cmath>
#include <limits>
#include <numbers>

namespace creator3d::test {
namespace {

// Non-finite inputs every builder and setter below must refuse or ignore.
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kPi = std::numbers::pi_v<float>;

// One shape-builder call and whether it must return a non-zero id.
struct ShapeCase {
  const char* what;
  ShapeId (*build)();
  bool accepted;
};

// The rule the cases pin down: box and cylinder dimensions must be at least 0.05, capsules need a
// radius above 0 and a half height of at least 0, spheres take any finite radius, even 0 or
// negative, and no builder accepts a NaN or an infinity.
const ShapeCase kShapeCases[] = {
    {"box of half extents 0.01", [] { return physicsBuildBox(0.01f, 0.01f, 0.01f); }, false},
    {"box with one half extent below 0.05", [] { return physicsBuildBox(1, 0.049f, 1); }, false},
    {"box at the rounding", [] { return physicsBuildBox(0.05f, 0.05f, 0.05f); }, true},
    {"sphere of radius 0", [] { return physicsBuildSphere(0); }, true},
    {"sphere of negative radius", [] { return physicsBuildSphere(-1); }, true},
    {"sphere of radius 100", [] { return physicsBuildSphere(100); }, true},
    {"cylinder of half height 0.04", [] { return physicsBuildCylinder(0.04f, 1); }, false},
    {"cylinder of radius 0.04", [] { return physicsBuildCylinder(1, 0.04f); }, false},
    {"cylinder at the rounding", [] { return physicsBuildCylinder(0.05f, 0.05f); }, true},
    {"capsule of radius 0", [] { return physicsBuildCapsule(1, 0); }, false},
    {"capsule of negative half height", [] { return physicsBuildCapsule(-0.1f, 1); }, false},
    {"capsule of half height 0", [] { return physicsBuildCapsule(0, 0.5f); }, true},
    {"box with a NaN", [] { return physicsBuildBox(1, kNaN, 1); }, false},
    {"sphere of infinite radius", [] { return physicsBuildSphere(kInf); }, false},
    {"cylinder with an infinity", [] { return physicsBuildCylinder(kInf, 1); }, false},
    {"capsule with a NaN", [] { return physicsBuildCapsule(1, kNaN); }, false},
};

using ShapesAndBodies = PhysicsLayer;

TEST_F(ShapesAndBodies, ShapesAreRefusedAsTheRoundingRequiresAndIdsCountOn) {
  ShapeId last = 0;
  for (const ShapeCase& c : kShapeCases) {
    const ShapeId id = c.build();
    if (!c.accepted) {
      EXPECT_EQ(id, 0u) << c.what;
      continue;
    }
    // Each accepted id must be larger than the previous one, even with refusals in between.
    EXPECT_GT(id, last) << c.what;
    last = id;
  }
  // One-call bodies refuse what the builders refuse.
  const EntityId e = createEntity();
  EXPECT_EQ(physicsCreateBox(e, 0.01f, 1, 1, 2, 0), 0u);
  EXPECT_EQ(physicsCreateCylinder(e, 1, 0.01f, 2, 0), 0u);
  EXPECT_EQ(physicsCreateSphere(e, kNaN, 2, 0), 0u);
}

TEST_F(ShapesAndBodies, BodyIdsCountFromOneAndAreNeverReused) {
  const EntityId e = createEntity();
  const ShapeId box = physicsBuildBox(0.5f, 0.5f, 0.5f);
  const BodyId first = physicsCreateBody(e, box, 2, 0, false, false);
  const BodyId second = physicsCreateBody(createEntity(), box, 0, 0, false, false);
  EXPECT_GE(first, 1u);
  // Removing a body never frees its id for reuse: the next body gets second + 1.
  EXPECT_EQ(second, first + 1);
  physicsRemoveBody(second);
  physicsRemoveBody(second);  // already gone: nothing
  physicsRemoveBody(0);
  EXPECT_EQ(physicsCreateSphere(createEntity(), 1, 1, 0), second + 1);
  // A rebuilt world keeps counting.
  physicsRemoveBody(first);
  physicsRemoveBody(second + 1);
  physicsConfigure(0, -9.81f, 0, 8192);
  // After every body is removed, a configure with a capacity rebuilds the world, and numbering
  // carries on at second + 2.
  EXPECT_EQ(physicsCreateSphere(createEntity(), 1, 1, 0), second + 2);
}

TEST_F(ShapesAndBodies, MotionTypesOutsideTheThreeAndUnknownShapesAnswerZero) {
  const EntityId e = createEntity();
  const ShapeId box = physicsBuildBox(0.5f, 0.5f, 0.5f);
  // Motion types 0, 1 and 2 are valid; anything else is refused by both kinds of create call.
  for (int32_t motion : {-1, 3, 100}) {
    EXPECT_EQ(physicsCreateBody(e, box, motion, 0, false, false), 0u) << motion;
    EXPECT_EQ(physicsCreateBox(e, 1, 1, 1, motion, 0), 0u) << motion;
  }
  EXPECT_EQ(physicsCreateBody(e, box + 100, 2, 0, false, false), 0u);
  // A NaN mass is refused.
  EXPECT_EQ(physicsCreateBody(e, box, 2, kNaN, false, false), 0u);
  // A destroyed id is unknown; bodies built from it before keep the shape.
  const BodyId body = physicsCreateBody(e, box, 2, 0, false, false);
  physicsDestroyShape(box);
  EXPECT_EQ(physicsCreateBody(e, box, 2, 0, false, false), 0u);
  // After 30 frames the body has fallen below -0.5, so destroying its shape did not stop it.
  frames(30);
  EXPECT_LT(bodyPosition(body).y(), -0.5f);
  // A point-sized dynamic sphere without a mass has nothing to move.
  EXPECT_EQ(physicsCreateSphere(e, 0, 2, 0), 0u);
  EXPECT_NE(physicsCreateSphere(e, 0, 2, 1), 0u);
}

TEST_F(ShapesAndBodies, CapacityCountsLiveBodiesAndIsCapped) {
  physicsConfigure(0, -9.81f, 0, 3);
  const EntityId e = createEntity();
  BodyId ids[3];
  for (BodyId& id : ids) id = physicsCreateSphere(e, 0.5f, 0, 0);
  EXPECT_NE(ids[2], 0u);
  // The fourth body is refused at capacity 3, and removing one makes room again.
  EXPECT_EQ(physicsCreateSphere(e, 0.5f, 0, 0), 0u);
  physicsRemoveBody(ids[0]);
  EXPECT_NE(physicsCreateSphere(e, 0.5f, 0, 0), 0u);
  // With bodies in the world a new capacity waits for the next world; gravity changes now.
  physicsConfigure(0, 0, 0, 10);
  // The capacity of 10 is not applied while bodies remain in the world.
  EXPECT_EQ(physics::world()->capacity, 3u);
  const BodyId floating = physicsCreateSphere(createEntity(), 0.5f, 2, 0);
  EXPECT_EQ(floating, 0u);  // still full
  // ids[2] + 1 is the body made after ids[0] was removed; removing all three empties the world so
  // the next configure rebuilds it.
  for (BodyId id : {ids[1], ids[2], ids[2] + 1}) physicsRemoveBody(id);
  physicsConfigure(0, 0, 0, 1000000);
  // The requested million is capped at 65536.
  EXPECT_EQ(physics::world()->capacity, 65536u);
  const BodyId still = physicsCreateSphere(createEntity(), 0.5f, 2, 0);
  frames(30);
  // Gravity is 0 after the rebuild, so the new body stays at y = 0.
  EXPECT_NEAR(bodyPosition(still).y(), 0, 1e-6);
}

TEST_F(ShapesAndBodies, ARebuiltWorldForgetsItsShapes) {
  const ShapeId box = physicsBuildBox(0.5f, 0.5f, 0.5f);
  physicsConfigure(0, -9.81f, 0, 8192);
  // The box was built in the world that was just replaced, so its id is unknown now.
  EXPECT_EQ(physicsCreateBody(createEntity(), box, 2, 0, false, false), 0u);
  // Capacity 0 only changes gravity, keeping shapes.
  const ShapeId kept = physicsBuildBox(0.5f, 0.5f, 0.5f);
  physicsConfigure(0, -1, 0, 0);
  EXPECT_NE(physicsCreateBody(createEntity(), kept, 2, 0, false, false), 0u);
  // Non-finite gravity is ignored.
  physicsConfigure(kNaN, 0, 0, 0);
  // The NaN call leaves the earlier gravity of (0, -1, 0) in place.
  EXPECT_EQ(physics::state().gravity, btVector3(0, -1, 0));
}

struct MassCase {
  const char* what;
  BodyId (*create)(EntityId);
  float mass;
};

// Density 1000 times volume: the box with half extents 0.5, 1, 0.25 is 1 × 2 × 0.5 = 1 m³, so 1000
// kg; the cylinder with half height 1 and radius 0.5 is π × 0.25 × 2 ≈ 1.571 m³; the capsule is a
// cylinder of height 1 plus a sphere of radius 0.5. A given mass replaces the product.
const MassCase kMassCases[] = {
    {"box 1 x 2 x 0.5", [](EntityId e) { return physicsCreateBox(e, 0.5f, 1, 0.25f, 2, 0); }, 1000.0f},
    {"sphere of radius 0.5", [](EntityId e) { return physicsCreateSphere(e, 0.5f, 2, 0); },
     1000.0f * 4 / 3 * kPi * 0.125f},
    {"cylinder", [](EntityId e) { return physicsCreateCylinder(e, 1, 0.5f, 2, 0); }, 1000.0f * kPi * 0.25f * 2},
    {"capsule",
     [](EntityId e) { return physicsCreateBody(e, physicsBuildCapsule(0.5f, 0.5f), 2, 0, false, false); },
     1000.0f * (kPi * 0.25f + 4.0f / 3 * kPi * 0.125f)},
    {"box of given mass 2", [](EntityId e) { return physicsCreateBox(e, 0.5f, 1, 0.25f, 2, 2); }, 2.0f},
    {"sensor capsule of given mass 4",
     [](EntityId e) { return physicsCreateBody(e, physicsBuildCapsule(0.5f, 0.5f), 2, 4, true, false); }, 4.0f},
};

TEST_F(ShapesAndBodies, DynamicMassIsDensityTimesVolumeUnlessGiven) {
  // Zero gravity, so only the impulse sets the velocity.
  physicsConfigure(0, 0, 0, 0);
  float x = 0;
  for (const MassCase& c : kMassCases) {
    // Bodies stand 10 units apart so none touch.
    const BodyId body = c.create(entityAt(x, 0, 0));
    x += 10;
    ASSERT_NE(body, 0u) << c.what;
    physicsApplyImpulse(body, 100, 0, 0);
    float v[3] = {};
    physicsGetLinearVelocity(body, v);
    // An impulse of 100 gives v = 100 / m, so v × m / 100 must be 1.
    EXPECT_NEAR(v[0] * c.mass / 100, 1, 1e-4) << c.what;
  }
}

TEST_F(ShapesAndBodies, StaticAndKinematicBodiesTakeNoImpulseAndStaticOnesNoVelocity) {
  const BodyId fixed = physicsCreateBox(createEntity(), 1, 1, 1, 0, 0);
  const BodyId moved = physicsCreateBox(entityAt(5, 0, 0), 1, 1, 1, 1, 0);
  const BodyId queryOnly = physicsCreateBody(entityAt(10, 0, 0), physicsBuildSphere(1), 2, 0, false, true);
  for (BodyId body : {fixed, moved, queryOnly}) {
    physicsApplyImpulse(body, 100, 0, 0);
    physicsSetLinearVelocity(body, 0, 0, 3);
  }
  // The outputs start at 9 so a read that writes zeros can be told from one that writes nothing.
  float v[3] = {9, 9, 9};
  physicsGetLinearVelocity(fixed, v);
  EXPECT_EQ(v[0] + v[1] + v[2], 0);
  physicsGetLinearVelocity(queryOnly, v);
  EXPECT_EQ(v[0] + v[1] + v[2], 0);
  physicsGetLinearVelocity(moved, v);
  // The kinematic body ignored the impulse but took the velocity.
  EXPECT_EQ(v[0], 0);
  EXPECT_EQ(v[2], 3);
  // Unknown bodies read as zeros.
  v[0] = 9;
  physicsGetLinearVelocity(9999, v);
  EXPECT_EQ(v[0], 0);
}

TEST_F(ShapesAndBodies, SpeedsAreLimitedAndNonFiniteValuesIgnored) {
  physicsConfigure(0, 0, 0, 0);
  const BodyId body = physicsCreateSphere(createEntity(), 0.5f, 2, 0);
  physicsSetLinearVelocity(body, 1000, 0, 0);
  float v[3];
  physicsGetLinearVelocity(body, v);
  // A speed of 1000 is limited to 500.
  EXPECT_NEAR(v[0], 500, 1e-3);
  physicsSetLinearVelocity(body, kNaN, 0, 0);
  physicsApplyImpulse(body, 0, kInf, 0);
  physicsSetBodyPosition(body, 0, kNaN, 0);
  physicsGetLinearVelocity(body, v);
  // None of the non-finite calls changed the velocity.
  EXPECT_NEAR(v[0], 500, 1e-3);
  EXPECT_EQ(v[1], 0);
  // An impulse may pass the limit until the next step brings it back.
  physicsApplyImpulse(body, 1e6f, 0, 0);
  frame();
  physicsGetLinearVelocity(body, v);
  // After one step the impulse's speed is back within 500, allowing a little rounding.
  EXPECT_LE(v[0], 500.001f);
  EXPECT_TRUE(std::isfinite(bodyPosition(body).y()));
}

// Speeds far past the limit, from an impulse or a setter, still give a body that is stopped by a
// thick wall (at 500 m/s it moves 8.3 m a step) and that goes on moving afterwards (Bullet takes a body it would carry past its broadphase
// limits in one step out of the simulation for good).
struct FastCase {
  const char* what;
  void (*push)(BodyId body);
};
const FastCase kFastCases[] = {
    {"an impulse of 1e6 on 1 kg", [](BodyId body) { physicsApplyImpulse(body, 1e6f, 0, 0); }},
    {"an impulse of 1e8 on 1 kg", [](BodyId body) { physicsApplyImpulse(body, 1e8f, 0, 0); }},
    {"a velocity of 4e19", [](BodyId body) { physicsSetLinearVelocity(body, 4e19f, 0, 0); }},
};

TEST_F(ShapesAndBodies, FastBodiesKeepTheLimitStopAtWallsAndStayInTheSimulation) {
  for (const FastCase& c : kFastCases) {
    SCOPED_TRACE(c.what);
    physicsConfigure(0, 0, 0, 0);
    const EntityId wall = entityAt(40, 0, 0);
    // The wall's half extent of 20 at x = 40 spans x 20 to 60, so a ball that neither tunnelled
    // nor stopped short ends between 15 and 60.
    const BodyId fixed = physicsCreateBox(wall, 20, 10, 10, 0, 0);
    const EntityId ball = entityAt(0, 0, 0);
    const BodyId body = physicsCreateSphere(ball, 0.5f, 2, 1);
    c.push(body);
    frames(60);
    float v[3] = {};
    physicsGetLinearVelocity(body, v);
    EXPECT_LE(std::hypot(v[0], v[1], v[2]), 500.01f);
    EXPECT_LT(bodyPosition(body).x(), 60) << "through the wall";
    EXPECT_GT(bodyPosition(body).x(), 15) << "stopped short of the wall";

    // Still simulated: gravity moves it again once it is set still elsewhere.
    physicsConfigure(0, -9.81f, 0, 0);
    physicsSetLinearVelocity(body, 0, 0, 0);
    physicsSetBodyPosition(body, 0, 10, 0);
    frames(30);
    EXPECT_LT(bodyPosition(body).y(), 9) << "the body no longer falls";
    physicsRemoveBody(body);
    physicsRemoveBody(fixed);
  }
}

TEST_F(ShapesAndBodies, AHugeVelocityIsLimitedInItsDirectionNotZeroed) {
  physicsConfigure(0, 0, 0, 0);
  const BodyId body = physicsCreateSphere(createEntity(), 0.5f, 2, 1);
  // Scaling (4e19, 0, 3e19) to length 500 keeps the direction (0.8, 0, 0.6): (400, 0, 300). The
  // squared length, 2.5e39, is beyond the float range.
  physicsSetLinearVelocity(body, 4e19f, 0, 3e19f);
  float v[3] = {};
  physicsGetLinearVelocity(body, v);
  EXPECT_NEAR(v[0], 400, 1e-2);
  EXPECT_NEAR(v[2], 300, 1e-2);
}

TEST(PhysicsWithoutEngine, SettingsAreKeptForTheWorldTheEngineBuilds) {
  resetLayer();
  installPhysicsHooks();
  const btVector3 gravity = physics::state().gravity;
  const uint32_t capacity = physics::state().capacity;
  // With no world yet, the settings are kept and applied to the world init() builds.
  physicsConfigure(1, 2, 3, 7);
  setPhysicsInterpolation(false);
  physicsConfigure(kNaN, 0, 0, 9);  // refused whole
  EXPECT_EQ(physics::world(), nullptr);
  // The no-op backend lets init() run without a display.
  setenv("VANTREL_3D_BACKEND", "noop", 1);
  init();
  ASSERT_NE(physics::world(), nullptr);
  EXPECT_EQ(physics::world()->world->getGravity(), btVector3(1, 2, 3));
  // The world gets capacity 7, since the refused call did not apply its capacity of 9.
  EXPECT_EQ(physics::world()->capacity, 7u);
  EXPECT_FALSE(physics::state().interpolate);
  // The saved settings are restored so later tests start from the defaults.
  physicsConfigure(gravity.x(), gravity.y(), gravity.z(), capacity);
  setPhysicsInterpolation(true);
  resetLayer();
}

TEST(PhysicsWithoutEngine, EveryOtherFunctionAnswersZeroAndChangesNothing) {
  resetLayer();
  installPhysicsHooks();
  EXPECT_EQ(physicsBuildBox(1, 1, 1), 0u);
  EXPECT_EQ(physicsBuildSphere(1), 0u);
  EXPECT_EQ(physicsBuildCylinder(1, 1), 0u);
  EXPECT_EQ(physicsBuildCapsule(1, 1), 0u);
  EXPECT_EQ(physicsCreateBox(1, 1, 1, 1, 2, 0), 0u);
  EXPECT_EQ(physicsCreateSphere(1, 1, 2, 0), 0u);
  EXPECT_EQ(physicsCreateCylinder(1, 1, 1, 2, 0), 0u);
  EXPECT_EQ(physicsCreateBody(1, 1, 2, 0, false, false), 0u);
  EXPECT_EQ(characterCreate(1, 1, 0), 0u);
  // With no engine, the ground-state query answers 3 rather than 0.
  EXPECT_EQ(characterGetGroundState(1), 3);
  float out[7] = {5, 5, 5, 5, 5, 5, 5};
  physicsGetLinearVelocity(1, out);
  EXPECT_EQ(out[0], 0);
  out[0] = 5;
  characterGetVelocity(1, out);
  EXPECT_EQ(out[0], 0);
  out[0] = 5;
  EXPECT_EQ(physicsRaycast(out, 0, 5, 0, 0, -1, 0, 10), 0u);
  // The raycast returns 0 and leaves its output untouched, while the velocity getters write zeros.
  EXPECT_EQ(out[0], 5);
  physicsStep(1);
  physicsSyncForRender();
  EXPECT_EQ(physics::world(), nullptr);
}

}  // namespace
}  // namespace creator3d::test
