// Character controllers: landing, idling in the air, stairs, slopes, placement, shapes destroyed
// after creation, what they pass through and the ids they answer.
#include "physics_fixture.h"

#include <cmath>

namespace creator3d::test {
namespace {

using Characters = PhysicsLayer;

// Velocity added to the carried vertical speed on each airborne frame of walk, so it is a
// per-frame change of kGravity * kStep.
constexpr float kGravity = -9.81f;
// A capsule 1.6 m tall: its centre stands 0.8 m above the floor it rests on.
constexpr float kHalfHeight = 0.5f;
constexpr float kRadius = 0.3f;
// 0.5 + 0.3 = 0.8, used both as the expected resting height of the entity and, plus 0.02, as a
// start just clear of the floor.
constexpr float kStanding = kHalfHeight + kRadius;

EntityId floorAt(float top) {
  // A box of half-height 0.5 centred 0.5 below `top` has its upper face exactly at `top`;
  // half-extents of 50 make it 100 m square.
  const EntityId floor = entityAt(0, top - 0.5f, 0);
  physicsCreateBox(floor, 50, 0.5f, 50, 0, 0);
  return floor;
}

struct Walker {
  EntityId entity = 0;
  CharacterId id = 0;
  // Vertical speed carried from one frame to the next, since the controller itself adds no
  // gravity.
  float vy = 0;
};

// A maxSlope of 0 leaves the controller's own limit, which the slope test expects to admit 40
// degrees and refuse 55.
Walker walkerAt(float x, float y, float z, float maxSlope = 0) {
  Walker w;
  w.entity = entityAt(x, y, z);
  w.id = characterCreate(w.entity, physicsBuildCapsule(kHalfHeight, kRadius), maxSlope);
  return w;
}

// Frames in which the script walks with a horizontal velocity and adds gravity while the
// character is in the air, as a game would.
void walk(Walker& w, float vx, float vz, int count) {
  for (int i = 0; i < count; ++i) {
    // Ground state 0 means standing on ground, so the fall speed is reset there; otherwise it
    // grows by one step of gravity.
    w.vy = characterGetGroundState(w.id) == 0 ? 0 : w.vy + kGravity * kStep;
    characterSetVelocity(w.id, vx, w.vy, vz);
    frame();
  }
}

TEST_F(Characters, AFallingCharacterLandsOnTheFloorAndStandsOnGround) {
  floorAt(0);
  Walker w = walkerAt(0, 3, 0);
  // Before any frame a character in mid-air reports 3, the airborne state.
  EXPECT_EQ(characterGetGroundState(w.id), 3);
  walk(w, 0, 0, 120);
  EXPECT_EQ(characterGetGroundState(w.id), 0);
  EXPECT_NEAR(worldPosition(w.entity)[1], kStanding, 0.05f);
  // Standing still it stays on ground.
  characterSetVelocity(w.id, 0, 0, 0);
  frames(30);
  EXPECT_EQ(characterGetGroundState(w.id), 0);
  EXPECT_NEAR(worldPosition(w.entity)[1], kStanding, 0.05f);
}

TEST_F(Characters, WithoutVelocityACharacterStaysInTheAir) {
  floorAt(0);
  Walker w = walkerAt(1, 5, 2);
  frames(60);
  // Positions compare exactly because nothing moves a character whose velocity was never set.
  EXPECT_EQ(worldPosition(w.entity), (std::array<float, 3>{1, 5, 2}));
  EXPECT_EQ(characterGetGroundState(w.id), 3);
  // Filled with 7s so the check sees that the call wrote zeros rather than leaving the buffer
  // alone.
  float v[3] = {7, 7, 7};
  characterGetVelocity(w.id, v);
  EXPECT_EQ(v[0] + v[1] + v[2], 0);
}

TEST_F(Characters, AVelocityTooLargeToSweepIsRefusedAndThePositionStaysFinite) {
  floorAt(0);
  Walker w = walkerAt(0, 3, 0);
  characterSetVelocity(w.id, 1, 0, 0);
  // 3e19 squared is 9e38, beyond the float maximum, so the sweep length would be infinite; the
  // call is refused and the earlier (1, 0, 0) is kept.
  characterSetVelocity(w.id, 3e19f, 0, 3e19f);  // finite, but its length squared overflows
  float v[3] = {};
  characterGetVelocity(w.id, v);
  EXPECT_EQ((std::array<float, 3>{v[0], v[1], v[2]}), (std::array<float, 3>{1, 0, 0}));
  frames(3);
  const auto position = worldPosition(w.entity);
  EXPECT_TRUE(std::isfinite(position[0]) && std::isfinite(position[1]) && std::isfinite(position[2]));
}

struct StepCase {
  float height;
  bool climbs;
};

TEST_F(Characters, StepsBelowTheStepUpHeightAreClimbedAndHigherOnesStopTheCharacter) {
  // The step-up height lies between 0.38, climbed, and 0.6, which stops the walker.
  for (const StepCase c : {StepCase{0.25f, true}, StepCase{0.38f, true}, StepCase{0.6f, false}}) {
    // Each case runs in a fresh world, so one case's boxes and character cannot touch the next.
    SetUp();
    floorAt(0);
    // A step from x = 2 on.
    physicsCreateBox(entityAt(7, c.height / 2, 0), 5, c.height / 2, 5, 0, 0);
    Walker w = walkerAt(0, kStanding + 0.02f, 0);
    walk(w, 2, 0, 180);
    const auto p = worldPosition(w.entity);
    if (c.climbs) {
      EXPECT_GT(p[0], 4) << c.height;
      EXPECT_NEAR(p[1], c.height + kStanding, 0.05f) << c.height;
    } else {
      // The capsule's side meets the step's face at x = 2, so a blocked centre stops near 2 - 0.3
      // = 1.7.
      EXPECT_LT(p[0], 2 - kRadius + 0.01f) << c.height;
      EXPECT_NEAR(p[1], kStanding, 0.05f) << c.height;
    }
    EXPECT_EQ(characterGetGroundState(w.id), 0) << c.height;
    TearDown();
  }
}

struct SlopeCase {
  float slopeDegrees;
  float maxSlopeDegrees;
  bool climbs;
};

TEST_F(Characters, SlopesWithinTheMaximumAreClimbedAndSteeperOnesAreNot) {
  for (const SlopeCase c : {SlopeCase{30, 0, true}, SlopeCase{40, 0, true}, SlopeCase{55, 0, false},
                            SlopeCase{25, 30, true}, SlopeCase{35, 30, false}}) {
    SetUp();
    floorAt(0);
    // A ramp rising towards +x from x = 2, turned about z.
    const float angle = c.slopeDegrees * 0.017453292f;
    const EntityId ramp = createEntity();
    setEulerAngles(ramp, 0, 0, c.slopeDegrees, 0);
    // The centre is set so that the lower edge of the top face lies on the floor at y = 0, x = 2 -
    // 0.5 sin(angle); at 30 degrees the centre is (6.33, 2.07).
    setPosition(ramp, 2 + 5 * std::cos(angle), 5 * std::sin(angle) - 0.5f * std::cos(angle), 0);
    physicsCreateBox(ramp, 5, 0.5f, 3, 0, 0);
    Walker w = walkerAt(0, kStanding + 0.02f, 0, c.maxSlopeDegrees);
    walk(w, 1.5f, 0, 150);
    const auto p = worldPosition(w.entity);
    if (c.climbs) {
      // Rising more than 0.5 m above standing height counts as having climbed onto the ramp.
      EXPECT_GT(p[1], kStanding + 0.5f) << c.slopeDegrees << " " << c.maxSlopeDegrees;
      EXPECT_EQ(characterGetGroundState(w.id), 0) << c.slopeDegrees;
    } else {
      EXPECT_LT(p[1], kStanding + 0.25f) << c.slopeDegrees << " " << c.maxSlopeDegrees;
      EXPECT_LT(p[0], 2.5f) << c.slopeDegrees;
    }
    TearDown();
  }
}

TEST_F(Characters, ACharacterOnASlopeTooSteepReportsSteepGround) {
  const EntityId ramp = createEntity();
  setEulerAngles(ramp, 0, 0, 60, 0);
  physicsCreateBox(ramp, 5, 0.5f, 3, 0, 0);
  Walker w = walkerAt(0, 3, 0);
  // With no floor, the character is pushed down until it leaves the airborne state, giving up
  // after 40 frames.
  for (int i = 0; i < 40 && characterGetGroundState(w.id) == 3; ++i) {
    characterSetVelocity(w.id, 0, -2, 0);
    frame();
  }
  // State 1 is steep ground: 60 degrees is past the default maximum slope.
  EXPECT_EQ(characterGetGroundState(w.id), 1);
}

TEST_F(Characters, SetPositionMovesTheEntityAtTheNextUpdate) {
  Walker w = walkerAt(0, 5, 0);
  characterSetPosition(w.id, 3, 4, 5);
  EXPECT_EQ(worldPosition(w.entity), (std::array<float, 3>{0, 5, 0}));
  frame();
  EXPECT_EQ(worldPosition(w.entity), (std::array<float, 3>{3, 4, 5}));
}

TEST_F(Characters, AShapeDestroyedAfterCreationStaysInUse) {
  floorAt(0);
  const EntityId e = entityAt(0, 2, 0);
  const ShapeId capsule = physicsBuildCapsule(kHalfHeight, kRadius);
  Walker w{e, characterCreate(e, capsule, 0), 0};
  physicsDestroyShape(capsule);
  // Once the shape is destroyed its id creates nothing new, yet the character made from it still
  // walks and lands.
  EXPECT_EQ(characterCreate(e, capsule, 0), 0u);
  walk(w, 0, 0, 90);
  EXPECT_EQ(characterGetGroundState(w.id), 0);
  EXPECT_NEAR(worldPosition(e)[1], kStanding, 0.05f);
}

TEST_F(Characters, RaysAndBodiesPassThroughCharactersAndCharactersThroughSensorsAndQueryOnlyBodies) {
  const EntityId floor = floorAt(0);
  Walker w = walkerAt(0, kStanding + 0.02f, 0);
  // The ray starts at y = 5 above the capsule and reports the floor below it, not the character.
  EXPECT_EQ(physicsRaycast(nullptr, 0, 5, 0, 0, -1, 0, 10), floor);
  const BodyId dropped = physicsCreateSphere(entityAt(0, 3, 0), 0.2f, 2, 0);
  physicsCreateBody(entityAt(2, 1, 0), physicsBuildBox(0.2f, 1, 2), 0, 0, true, false);
  physicsCreateBody(entityAt(3, 1, 0), physicsBuildBox(0.2f, 1, 2), 0, 0, false, true);
  walk(w, 2, 0, 150);
  EXPECT_GT(worldPosition(w.entity)[0], 4);
  // A 0.2 m sphere resting on the floor has its centre near 0.2, so it fell through the capsule
  // rather than stopping on it.
  EXPECT_LT(bodyPosition(dropped).y(), 0.25f);
}

TEST_F(Characters, UnknownIdsAnswerNeutrallyAndDestroyedEntitiesTakeTheirCharacters) {
  EXPECT_EQ(characterCreate(createEntity(), 999, 0), 0u);
  // An unknown character answers 3, the airborne state.
  EXPECT_EQ(characterGetGroundState(999), 3);
  Walker a = walkerAt(0, 1, 0);
  Walker b = walkerAt(5, 1, 0);
  EXPECT_EQ(b.id, a.id + 1);
  characterDestroy(a.id);
  characterDestroy(a.id);
  characterSetVelocity(a.id, 1, 1, 1);
  float v[3] = {5, 5, 5};
  // Prefilled with 5s: a destroyed id, destroyed twice, writes zeros.
  characterGetVelocity(a.id, v);
  EXPECT_EQ(v[0], 0);
  characterSetVelocity(b.id, 1, 2, 3);
  characterGetVelocity(b.id, v);
  EXPECT_EQ(v[2], 3);
  destroyEntity(b.entity);
  characterGetVelocity(b.id, v);
  // Destroying the entity takes its character with it, so the velocity reads back as zero.
  EXPECT_EQ(v[2], 0);
  frame();
  // Ids keep counting across a rebuilt world.
  physicsConfigure(0, -9.81f, 0, 100);
  EXPECT_EQ(walkerAt(0, 1, 0).id, b.id + 1);
}

}  // namespace
}  // namespace creator3d::test
