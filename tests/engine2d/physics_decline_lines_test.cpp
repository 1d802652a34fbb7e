// What a world declined is told on standard error, counted per world: the first decline at once,
// then at most a line a second with the count so far, also after a pause, the count once more a
// frame a second after the last line (the world's frames go on until then), and what a world had
// not told when a new one replaces it. The lines' clock is the test's.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "physics/physics_crowding.h"
#include "physics_fixture.h"
#include "platform/throttled_count.h"
#include "told_counts.h"

namespace {

int64_t g_nowMs = 0;
int64_t testClock() { return g_nowMs; }

const std::string kShapesLine = "2D physics: declined shapes put where other shapes' boxes lie more than 32 deep";

class DeclineLines : public Physics {
 protected:
  void SetUp() override {
    Physics::SetUp();
    g_nowMs = 0;
    platform::throttleClock = &testClock;
  }
  void TearDown() override {
    Physics::TearDown();
    platform::throttleClock = &platform::coarseMonotonicMs;
  }

  // A world with a heap on one spot as deep as the bound lets it be: every box put there next is
  // declined.
  static void worldWithAFullSpot() {
    c2dPhysicsConfigure(0, -10, 1, 4);
    for (int i = 0; i <= static_cast<int>(engine2d::kMaxDepth); ++i) putBoxOnTheSpot();
  }
  static void putBoxOnTheSpot() {
    c2dPhysicsAddBox(bodyAt(0, 0, C2D_BODY_STATIC).second, 0.5f, 0.5f, 0, 0, 1, 0.5f, 0, false);
  }
  static void putBoxesOnTheSpotAt(int64_t ms, int count) {
    g_nowMs = ms;
    for (int i = 0; i < count; ++i) putBoxOnTheSpot();
    frame();
  }
};

TEST_F(DeclineLines, EachBatchIsToldWithTheRunningCountAndTheLastCountAfterIt) {
  worldWithAFullSpot();
  testing::internal::CaptureStderr();
  putBoxesOnTheSpotAt(0, 240);
  putBoxesOnTheSpotAt(1500, 240);
  putBoxesOnTheSpotAt(3000, 240);
  g_nowMs = 3999;
  frame();
  const std::vector<int64_t> beforeASecond = countsTold(testing::internal::GetCapturedStderr(), kShapesLine);
  // Nothing moves, but frames go on for the line still owed.
  EXPECT_TRUE(engine2d::c2d_physicsAdvances());
  testing::internal::CaptureStderr();
  g_nowMs = 4000;
  frames(2);
  EXPECT_FALSE(engine2d::c2d_physicsAdvances());
  g_nowMs = 60000;
  frame();
  const std::vector<int64_t> after = countsTold(testing::internal::GetCapturedStderr(), kShapesLine);
  EXPECT_EQ(beforeASecond, (std::vector<int64_t>{1, 241, 481}));
  EXPECT_EQ(after, (std::vector<int64_t>{720})) << "once, a second after the last line";
}

TEST_F(DeclineLines, ANewWorldCountsFromItsFirstDeclineAndTheOldOneTellsWhatItHadNot) {
  worldWithAFullSpot();
  testing::internal::CaptureStderr();
  putBoxesOnTheSpotAt(0, 10);
  // Replaced within the second: its count is told then.
  g_nowMs = 100;
  worldWithAFullSpot();
  putBoxesOnTheSpotAt(200, 3);
  engine2d::resetPhysics();  // the world ends
  const std::vector<int64_t> counts = countsTold(testing::internal::GetCapturedStderr(), kShapesLine);
  EXPECT_EQ(counts, (std::vector<int64_t>{1, 10, 1, 3}));
}

}  // namespace
