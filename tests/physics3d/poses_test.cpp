// Poses written into entities: the interpolation fraction, raw poses, scale, parents, kinematic
// motion, damping, teleports, bodies at rest and a second body on one entity.
#include "physics_fixture.h"

#include <cmath>
#include <string>

namespace creator3d::test {
namespace {

using BodyPoses = PhysicsLayer;

float x(EntityId entity) { return worldPosition(entity)[0]; }

// The speed a dynamic body keeps after `steps` fixed steps without gravity.
float damped(float speed, int steps) { return speed * std::pow(1.0f - 0.05f * kStep, static_cast<float>(steps)); }

TEST_F(BodyPoses, InterpolationBlendsBetweenTheLastTwoSteppedPoses) {
  physicsConfigure(0, 0, 0, 0);
  const EntityId e = entityAt(0, 0, 0);
  const BodyId body = physicsCreateSphere(e, 0.5f, 2, 0);
  physicsSetLinearVelocity(body, 6, 0, 0);
  const float half = kStep / 2;
  frame(half);  // no step yet: the entity stays
  EXPECT_EQ(x(e), 0);
  frame(half);  // one step, fraction 0: the pose before it
  EXPECT_NEAR(x(e), 0, 1e-6);
  const float stepped = bodyPosition(body).x();
  EXPECT_NEAR(stepped, damped(6, 1) * kStep, 1e-4);
  frame(half);  // fraction 0.5
  EXPECT_NEAR(x(e), stepped / 2, 1e-5);
  frame(kStep * 0.75f);  // fraction 0.25 after the second step
  const float second = bodyPosition(body).x();
  EXPECT_NEAR(x(e), stepped + (second - stepped) * 0.25f, 1e-5);
}

TEST_F(BodyPoses, RawPosesChangeOnlyInFramesThatStepped) {
  physicsConfigure(0, 0, 0, 0);
  setPhysicsInterpolation(false);
  const EntityId e = entityAt(0, 0, 0);
  const BodyId body = physicsCreateSphere(e, 0.5f, 2, 0);
  physicsSetLinearVelocity(body, 6, 0, 0);
  frame(kStep * 0.5f);
  EXPECT_EQ(x(e), 0);
  frame(kStep * 0.5f);
  EXPECT_FLOAT_EQ(x(e), bodyPosition(body).x());
  const float after = x(e);
  frame(kStep * 0.5f);
  EXPECT_EQ(x(e), after);
}

TEST_F(BodyPoses, FourStepsAtMostPerFrame) {
  physicsConfigure(0, 0, 0, 0);
  setPhysicsInterpolation(false);
  const EntityId e = entityAt(0, 0, 0);
  const BodyId body = physicsCreateSphere(e, 0.5f, 1, 0);
  physicsSetLinearVelocity(body, 60, 0, 0);
  frame(1);  // a long frame runs four steps and drops the rest
  EXPECT_NEAR(x(e), 4, 1e-4);
  EXPECT_EQ(physics::state().fraction, 0);
  frame(kStep);
  EXPECT_NEAR(x(e), 5, 1e-4);
}

// A clock that moves on by the same time at each reading: each step of a frame takes that long.
double clockNow = 0, clockStep = 0;
double steadyClock() { return clockNow += clockStep; }

constexpr const char* kSlower = "3D physics: the world runs slower than real time";

int linesOf(const std::string& output, const std::string& line) {
  int count = 0;
  for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++count;
  return count;
}

struct BudgetCase {
  const char* name;
  double secondsPerStep;
  int steps;  // of a frame three and a half steps long
  int slowerLines;
};

// A frame begins no step that would take its steps past the budget (a quarter of a second of the
// main thread's time, judged by its longest step so far), and the time left goes, as past the
// fourth step: the next frame of one step runs one step. A world that drops time says so once.
TEST_F(BodyPoses, AFrameStopsStepsOnceTheyHaveTakenItsBudget) {
  const BudgetCase cases[] = {
      {"steps of no time", 0, 3, 0},
      {"steps of 16 ms", 0.016, 3, 0},
      {"steps of 80 ms: they fit, but take longer than they simulate", 0.08, 3, 1},
      {"steps of 0.1 s", 0.1, 2, 1},
      {"steps of 0.13 s", 0.13, 1, 1},
      {"steps of 2 s", 2, 1, 1},
  };
  physics::state().stepClock = &steadyClock;
  for (const BudgetCase& c : cases) {
    physicsConfigure(0, 0, 0, 4096);  // a fresh world: nothing left over
    setPhysicsInterpolation(false);
    clockStep = c.secondsPerStep;
    const EntityId e = entityAt(0, 0, 0);
    const BodyId body = physicsCreateSphere(e, 0.5f, 1, 0);
    physicsSetLinearVelocity(body, 60, 0, 0);  // a metre a step
    testing::internal::CaptureStderr();
    frame(3.5f * kStep);
    EXPECT_NEAR(x(e), c.steps, 1e-4) << c.name;
    frame(kStep);
    EXPECT_NEAR(x(e), c.steps + 1, 1e-4) << c.name;
    const std::string output = testing::internal::GetCapturedStderr();
    EXPECT_EQ(linesOf(output, kSlower), c.slowerLines) << c.name << ": " << output;
    physicsRemoveBody(body);
  }
}

struct FramesCase {
  const char* name;
  double secondsPerStep;
  int steps;  // in 60 frames of 0.05 s
  int slowerLines;
};

// Frames as a window gives them, at most 0.05 s each: an overloaded world runs one step a frame
// (slower than real time) and says so once; one that keeps up runs every step of the elapsed time.
TEST_F(BodyPoses, AnOverloadedWorldRunsOneStepAFrameAndOneThatKeepsUpRunsInRealTime) {
  const FramesCase cases[] = {
      {"steps of 1 ms", 0.001, 180, 0},
      {"steps of 0.2 s", 0.2, 60, 1},
      {"steps of 2 s", 2, 60, 1},
  };
  physics::state().stepClock = &steadyClock;
  for (const FramesCase& c : cases) {
    physicsConfigure(0, 0, 0, 4096);
    setPhysicsInterpolation(false);
    clockStep = c.secondsPerStep;
    const EntityId e = entityAt(0, 0, 0);
    const BodyId body = physicsCreateSphere(e, 0.5f, 1, 0);
    physicsSetLinearVelocity(body, 60, 0, 0);
    testing::internal::CaptureStderr();
    frames(60, 0.05f);
    const std::string output = testing::internal::GetCapturedStderr();
    // Frames of 0.05 s fall a hair short of three steps: the last step may be owed still.
    EXPECT_NEAR(bodyPosition(body).x(), c.steps, 1.01) << c.name;
    EXPECT_EQ(linesOf(output, kSlower), c.slowerLines) << c.name << ": " << output;
    if (c.slowerLines > 0) {
      EXPECT_NE(output.find("one step takes " + std::to_string(static_cast<int>(c.secondsPerStep * 1000)) + " ms"),
                std::string::npos)
          << output;
    }
    physicsRemoveBody(body);
  }
}

TEST_F(BodyPoses, EntitiesKeepTheirScaleAndParentedOnesFollowInWorldSpace) {
  physicsConfigure(0, 0, 0, 0);
  setPhysicsInterpolation(false);
  const EntityId parent = entityAt(10, 2, 0);
  setEulerAngles(parent, 0, 90, 0, 0);
  setScale(parent, 2, 2, 2);
  // The parented child and a free twin start at the same world pose and move alike.
  const EntityId child = entityAt(0, 0, 1, parent);
  setScale(child, 0.5f, 1, 1.5f);
  float start[16];
  getWorldMatrix(child, start);
  const EntityId twin = createEntity();
  setMatrix(twin, start);
  setPosition(twin, start[12], start[13] + 50, start[14]);
  const BodyId a = physicsCreateBox(child, 0.5f, 0.5f, 0.5f, 2, 0);
  const BodyId b = physicsCreateBox(twin, 0.5f, 0.5f, 0.5f, 2, 0);
  for (BodyId body : {a, b}) physicsSetLinearVelocity(body, 1, 0, 2);
  frames(30);
  const auto childWorld = worldMatrix(child);
  const auto twinWorld = worldMatrix(twin);
  for (int i = 0; i < 16; ++i) {
    const float expected = i == 13 ? twinWorld[i] - 50 : twinWorld[i];
    EXPECT_NEAR(childWorld[i], expected, 1e-4) << i;
  }
  // The world scale the child had stays: columns of lengths 1, 2 and 3.
  for (int c = 0; c < 3; ++c) {
    const float length = std::hypot(childWorld[c * 4], childWorld[c * 4 + 1], childWorld[c * 4 + 2]);
    EXPECT_NEAR(length, (c + 1) * 1.0f, 1e-4) << c;
  }
  EXPECT_NEAR(childWorld[12], bodyPosition(a).x(), 1e-4);
  EXPECT_NEAR(childWorld[14], bodyPosition(a).z(), 1e-4);
}

TEST_F(BodyPoses, KinematicBodiesMoveByTheirVelocityUndamped) {
  physicsConfigure(0, -9.81f, 0, 0);
  const EntityId e = entityAt(0, 0, 0);
  const BodyId body = physicsCreateBox(e, 0.5f, 0.5f, 0.5f, 1, 0);
  physicsSetLinearVelocity(body, 2, 0, 0);
  frames(60);
  EXPECT_NEAR(bodyPosition(body).x(), 2, 1e-4);
  EXPECT_NEAR(bodyPosition(body).y(), 0, 1e-6);
  float v[3];
  physicsGetLinearVelocity(body, v);
  EXPECT_EQ(v[0], 2);
  // It pushes a dynamic body in its way.
  const BodyId pushed = physicsCreateBox(entityAt(4, 0, 0), 0.5f, 0.5f, 0.5f, 2, 0);
  physicsConfigure(0, 0, 0, 0);
  frames(60);
  EXPECT_GT(bodyPosition(pushed).x(), 4.4f);
}

TEST_F(BodyPoses, DynamicBodiesLoseFivePercentOfTheirSpeedPerSecond) {
  physicsConfigure(0, 0, 0, 0);
  const BodyId body = physicsCreateSphere(createEntity(), 0.5f, 2, 0);
  physicsSetLinearVelocity(body, 10, 0, 0);
  frames(60);
  float v[3];
  physicsGetLinearVelocity(body, v);
  EXPECT_NEAR(v[0], damped(10, 60), 1e-4);
}

TEST_F(BodyPoses, ATeleportIsBlendedOverOneSteppedFrameAndThenShownWhereItLanded) {
  physicsConfigure(0, 0, 0, 0);
  const EntityId e = entityAt(0, 0, 0);
  const BodyId body = physicsCreateBox(e, 0.5f, 0.5f, 0.5f, 1, 0);
  physicsSetBodyPosition(body, 4, 0, 0);
  frame(kStep * 1.5f);  // stepped with fraction 0.5: halfway from the old pose
  EXPECT_NEAR(x(e), 2, 1e-5);
  frame(kStep * 0.5f);  // stepped again: nothing moved any more, the final pose is written
  EXPECT_NEAR(x(e), 4, 1e-6);
  frame(kStep * 0.5f);
  EXPECT_NEAR(x(e), 4, 1e-6);
}

TEST_F(BodyPoses, ABodyComingToRestIsShownAtItsFinalPose) {
  const EntityId floor = entityAt(0, -0.5f, 0);
  physicsCreateBox(floor, 10, 0.5f, 10, 0, 0);
  const EntityId e = entityAt(0, 1, 0);
  const BodyId body = physicsCreateBox(e, 0.5f, 0.5f, 0.5f, 2, 0);
  // Frames of 1.5 steps keep a fraction of one half.
  frames(400, kStep * 1.5f);
  ASSERT_FALSE(physics::bodyAt(body)->rigid->isActive());
  const auto m = worldMatrix(e);
  EXPECT_FLOAT_EQ(m[13], bodyPosition(body).y());
  EXPECT_NEAR(m[13], 0.5f, 0.03f);
}

TEST_F(BodyPoses, ASecondBodyDrivesTheEntityAndRemovingTheFirstLeavesNeither) {
  physicsConfigure(0, 0, 0, 0);
  const EntityId e = entityAt(0, 0, 0);
  const BodyId first = physicsCreateSphere(e, 0.5f, 2, 0);
  setPosition(e, 0, 10, 0);
  const BodyId second = physicsCreateSphere(e, 0.5f, 2, 0);
  physicsSetLinearVelocity(first, 1, 0, 0);
  physicsSetLinearVelocity(second, 0, 0, 1);
  frames(10);
  auto p = worldPosition(e);
  EXPECT_EQ(p[0], 0);
  EXPECT_GT(p[2], 0.1f);
  physicsRemoveBody(first);
  const auto before = worldPosition(e);
  frames(10);
  EXPECT_EQ(worldPosition(e), before);
}

TEST_F(BodyPoses, EntitiesWithoutTransformsStartAtTheOriginAndAreSkipped) {
  physicsConfigure(0, -9.81f, 0, 0);
  const BodyId body = physicsCreateSphere(987654, 0.5f, 2, 0);
  ASSERT_NE(body, 0u);
  EXPECT_EQ(bodyPosition(body), btVector3(0, 0, 0));
  frames(10);
  EXPECT_LT(bodyPosition(body).y(), 0);
}

}  // namespace
}  // namespace creator3d::test
