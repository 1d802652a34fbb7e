// A count told in lines on a clock the test moves: the first count at once, then at most one line
// a second with the count so far, also after a pause of any length, and the count once more when
// the counting stops (a second after the last line, asked each frame) or ends.
#include "platform/throttled_count.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

int64_t g_nowMs = 0;
int64_t testClock() { return g_nowMs; }

// What happens at one moment: counts, then the frame's question, or the end of what counted.
enum class Then { Nothing, Frame, End };
struct Moment {
  int64_t atMs;
  int counts;
  Then then;
};

struct Case {
  const char* name;
  std::vector<Moment> moments;
  std::vector<int64_t> lines;  // the count each line tells, in order
};

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class ThrottledCountTest : public ::testing::TestWithParam<Case> {
 protected:
  void SetUp() override { platform::throttleClock = &testClock; }
  void TearDown() override { platform::throttleClock = &platform::coarseMonotonicMs; }
};

TEST_P(ThrottledCountTest, TellsTheCountsItShould) {
  platform::ThrottledCount count;
  std::vector<int64_t> lines;
  for (const Moment& m : GetParam().moments) {
    g_nowMs = m.atMs;
    for (int i = 0; i < m.counts; ++i) {
      if (count.note()) lines.push_back(count.count());
    }
    if (m.then == Then::Frame && count.lineOwed()) lines.push_back(count.count());
    if (m.then == Then::End) {
      if (count.untold()) lines.push_back(count.count());
      count.restart();
    }
  }
  EXPECT_EQ(lines, GetParam().lines);
}

constexpr int64_t kHour = 3600 * 1000;

INSTANTIATE_TEST_SUITE_P(
    Counts, ThrottledCountTest,
    ::testing::Values(
        // Each batch is told by its first count; the frame a second after the last line tells the rest.
        Case{"ThreeBatchesOneAndAHalfSecondsApart",
             {{0, 240, Then::Frame},
              {1500, 240, Then::Frame},
              {3000, 240, Then::Frame},
              {3999, 0, Then::Frame},
              {4000, 0, Then::Frame},
              {9000, 0, Then::Frame}},
             {1, 241, 481, 720}},
        // No frame asks in between: the count after the pause is told at once all the same.
        Case{"APauseOfAnHourWithoutFrames", {{0, 11, Then::Nothing}, {kHour, 1, Then::Nothing}}, {1, 12}},
        Case{"APauseOfJustASecond", {{0, 3, Then::Nothing}, {999, 1, Then::Nothing}, {1999, 1, Then::Nothing}}, {1, 5}},
        // A count every 400 ms, each frame asking: never two lines within a second.
        Case{"SteadyCountsAtMostOneLineASecond",
             {{0, 1, Then::Frame},
              {400, 1, Then::Frame},
              {800, 1, Then::Frame},
              {1200, 1, Then::Frame},
              {1600, 1, Then::Frame},
              {2000, 1, Then::Frame},
              {2199, 0, Then::Frame},
              {2200, 0, Then::Frame},
              {5000, 0, Then::Frame}},
             {1, 4, 6}},
        // What ends tells what it had not; counting again starts from nothing, told at once.
        Case{"AnEndTellsTheCountsUntold", {{0, 5, Then::Nothing}, {200, 0, Then::End}, {300, 2, Then::Frame}}, {1, 5, 1}},
        Case{"AnEndWithEverythingToldSaysNothing", {{0, 1, Then::Nothing}, {10, 0, Then::End}, {20, 1, Then::Nothing}},
             {1, 1}},
        Case{"NothingCountedNothingTold", {{0, 0, Then::Frame}, {5000, 0, Then::Frame}, {6000, 0, Then::End}}, {}}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
