// The step budget on a clock of the test's own: a frame begins no fixed step that would take its
// steps past a quarter of a second, and drops the time it could not simulate, so an overloaded
// world runs one step a frame, slower than real time, and says so once; a world that keeps up
// runs every step it owes.
#include <string>

#include "physics_fixture.h"

using namespace engine2d;

namespace {

// A CPU clock that moves on by the same time at each reading: each step takes that long.
double g_cpuNow = 0, g_secondsPerStep = 0;
double steppingClock() { return g_cpuNow += g_secondsPerStep; }

// A wall clock the test moves by hand, in seconds, for the line's throttle.
double g_wallNow = 0;
int64_t wallClockMs() { return static_cast<int64_t>(g_wallNow * 1000); }

constexpr const char* kSlower = "2D physics: the world runs slower than real time";

int linesOf(const std::string& output, const std::string& line) {
  int count = 0;
  for (size_t at = output.find(line); at != std::string::npos; at = output.find(line, at + 1)) ++count;
  return count;
}

class PhysicsBudget : public Physics {
 protected:
  void SetUp() override {
    Physics::SetUp();
    platform::throttleClock = &wallClockMs;
  }
  void TearDown() override {
    platform::throttleClock = &platform::coarseMonotonicMs;
    Physics::TearDown();
  }
  // A kinematic box moving one unit a fixed step (one unit a metre), so that its x counts the
  // steps run; the world measures its steps on the stepping clock.
  Body2DId movingBox(float secondsPerStep) {
    c2dPhysicsConfigure(0, 0, 1, 4);
    g_physics.stepClock = &steppingClock;
    g_secondsPerStep = secondsPerStep;
    const auto [e, b] = bodyAt(0, 0, C2D_BODY_KINEMATIC);
    c2dPhysicsAddBox(b, 0.5f, 0.5f, 0, 0, 1, 0, 0, false);
    c2dPhysicsSetLinearVelocity(b, 60, 0);
    return b;
  }
  static float stepsRun(Body2DId b) { return g_physics.bodies[b].body->GetPosition().x; }
};

struct FramesCase {
  const char* name;
  double secondsPerStep;
  float frameSeconds;
  int frames;
  int steps;       // run in those frames
  int slowerLines; // lines telling the world runs slower than real time
  bool drops;      // time it could not simulate
};

TEST_F(PhysicsBudget, AnOverloadedWorldRunsOneStepAFrameAndOneThatKeepsUpRunsInRealTime) {
  const FramesCase cases[] = {
      {"steps of no time, frames of a step", 0, kStep, 60, 60, 0, false},
      {"steps of 1 ms, frames of 0.05 s", 0.001, 0.05f, 60, 180, 0, false},
      {"steps of 16 ms, frames of 0.05 s", 0.016, 0.05f, 60, 180, 0, false},
      {"steps of 80 ms: three fit, but each takes longer than it simulates", 0.08, 0.05f, 60, 180, 1, false},
      {"steps of 0.1 s: two a frame", 0.1, 0.05f, 60, 120, 1, true},
      {"steps of 0.13 s: one a frame", 0.13, 0.05f, 60, 60, 1, true},
      {"steps of 2 s: one a frame", 2, 0.05f, 60, 60, 1, true},
  };
  for (const FramesCase& c : cases) {
    const Body2DId b = movingBox(c.secondsPerStep);
    testing::internal::CaptureStderr();
    frames(c.frames, c.frameSeconds);
    const std::string output = testing::internal::GetCapturedStderr();
    // Frames of 0.05 s fall a hair short of three steps: the last step may be owed still.
    EXPECT_NEAR(stepsRun(b), static_cast<float>(c.steps), 1.01f) << c.name;
    EXPECT_EQ(linesOf(output, kSlower), c.slowerLines) << c.name << ": " << output;
    // The time that was not simulated is dropped, not carried into later frames.
    if (c.drops) {
      EXPECT_EQ(g_physics.accumulator, 0) << c.name;
    }
  }
}

TEST_F(PhysicsBudget, TheLineNamesWhatAStepCostsAndTheBudget) {
  movingBox(0.3);
  testing::internal::CaptureStderr();
  frame(0.05f);
  const std::string output = testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find(std::string(kSlower) + ": one step takes 300 ms, and a frame gives its steps at most 250 ms "
                                               "(1 time so far)"),
            std::string::npos)
      << output;
}

// Falling behind and catching up again: each start is counted, the first told at once and the
// next at most a second after the last line, with the count so far. A new world starts afresh.
TEST_F(PhysicsBudget, EachStartToFallBehindIsCountedAndToldAtMostOnceASecond) {
  movingBox(0);
  g_wallNow = 100;
  const auto fallBehind = [] {
    g_secondsPerStep = 0.2;
    frame(0.05f);
    g_secondsPerStep = 0;
    frame(0.05f);  // keeps up again
  };
  testing::internal::CaptureStderr();
  fallBehind();
  fallBehind();
  g_wallNow += 0.5;
  fallBehind();
  std::string output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(linesOf(output, kSlower), 1) << output;
  EXPECT_NE(output.find("(1 time so far)"), std::string::npos) << output;

  testing::internal::CaptureStderr();
  g_wallNow += 0.6;
  fallBehind();
  output = testing::internal::GetCapturedStderr();
  EXPECT_EQ(linesOf(output, kSlower), 1) << output;
  EXPECT_NE(output.find("(4 times so far)"), std::string::npos) << output;

  // Another world's first start is told at once.
  movingBox(0.2);
  testing::internal::CaptureStderr();
  frame(0.05f);
  output = testing::internal::GetCapturedStderr();
  EXPECT_NE(output.find("(1 time so far)"), std::string::npos) << output;
}

}  // namespace
