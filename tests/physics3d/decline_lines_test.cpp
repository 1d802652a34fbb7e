// What the 3D world declined is told on standard error, counted per world: the first decline at
// once, then at most a line a second with the count so far, also after a pause, the count once
// more a step a second after the last line (the world's frames go on until then), and what a world
// had not told when it ends. The lines' clock is the test's.
#include "physics_fixture.h"
#include "platform/throttled_count.h"
#include "told_counts.h"

#include <cstdint>
#include <string>
#include <vector>

namespace creator3d::test {
namespace {

int64_t g_nowMs = 0;
int64_t testClock() { return g_nowMs; }

const std::string kPlacementLine =
    "3D physics: declined bodies put where more than 512 bodies they could pair with cover one spot";

class DeclineLines : public PhysicsLayer {
 protected:
  void SetUp() override {
    PhysicsLayer::SetUp();
    g_nowMs = 0;
    platform::throttleClock = &testClock;
  }
  void TearDown() override {
    PhysicsLayer::TearDown();
    platform::throttleClock = &platform::coarseMonotonicMs;
  }

  // Static boxes parked on the origin past the spot bound: a dynamic box put there is declined.
  void parkPool() {
    shape_ = physicsBuildBox(0.5f, 0.5f, 0.5f);
    for (int i = 0; i < 600; ++i) ASSERT_NE(physicsCreateBody(entityAt(0, 0, 0), shape_, 0, 0, false, false), 0u);
  }
  void putDynamicBoxesAt(int64_t ms, int count) {
    g_nowMs = ms;
    for (int i = 0; i < count; ++i) EXPECT_EQ(physicsCreateBody(entityAt(0, 0, 0), shape_, 2, 0, false, false), 0u);
    frame();
  }

  ShapeId shape_ = 0;
};

TEST_F(DeclineLines, EachBatchIsToldWithTheRunningCountAndTheLastCountAfterIt) {
  parkPool();
  testing::internal::CaptureStderr();
  putDynamicBoxesAt(0, 240);
  putDynamicBoxesAt(1500, 240);
  putDynamicBoxesAt(3000, 240);
  g_nowMs = 3999;
  frame();
  const std::vector<int64_t> beforeASecond = countsTold(testing::internal::GetCapturedStderr(), kPlacementLine);
  // Nothing moves, but frames go on for the line still owed.
  EXPECT_TRUE(physicsAdvances());
  testing::internal::CaptureStderr();
  g_nowMs = 4000;
  frames(2);
  EXPECT_FALSE(physicsAdvances());
  g_nowMs = 60000;
  frame();
  const std::vector<int64_t> after = countsTold(testing::internal::GetCapturedStderr(), kPlacementLine);
  EXPECT_EQ(beforeASecond, (std::vector<int64_t>{1, 241, 481}));
  EXPECT_EQ(after, (std::vector<int64_t>{720})) << "once, a second after the last line";
}

TEST_F(DeclineLines, ANewWorldCountsFromItsFirstDeclineAndTheOldOneTellsWhatItHadNot) {
  parkPool();
  testing::internal::CaptureStderr();
  putDynamicBoxesAt(0, 10);
  // Ended within the second: its count is told then.
  g_nowMs = 100;
  physicsShutdown();
  physicsInit();
  parkPool();
  putDynamicBoxesAt(200, 3);
  physicsShutdown();
  const std::vector<int64_t> counts = countsTold(testing::internal::GetCapturedStderr(), kPlacementLine);
  EXPECT_EQ(counts, (std::vector<int64_t>{1, 10, 1, 3}));
}

}  // namespace
}  // namespace creator3d::test
