#pragma once
// The CPU time a frame may give to a fixed-step simulation. A frame begins no further step once
// its steps so far and the next (taken to cost as much as its longest so far) would pass the
// budget; the time it could not simulate is dropped. A simulation whose step costs more than half
// the budget runs one step a frame, slower than real time, and the frame keeps its pace; one that
// keeps up runs every step it owes. Time is the calling thread's CPU time, which other processes
// on the machine do not change; tests put a clock of their own in its place.

#include <time.h>

#include "platform/throttled_count.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

namespace platform {

inline constexpr double kStepBudgetSeconds = 0.25;

// Seconds on some clock; only differences between two readings mean anything.
using SecondsClock = double (*)();

inline double threadCpuSeconds() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

// One frame's steps on the budget: the frame asks after each step whether the next may begin.
class FrameSteps {
 public:
  explicit FrameSteps(SecondsClock clock, double budget = kStepBudgetSeconds)
      : clock_(clock), budget_(budget), start_(clock()), stepStart_(start_) {}

  // A step is done; true when the next one fits in the budget.
  bool stepDone() {
    const double now = clock_();
    longest_ = std::max(longest_, now - stepStart_);
    stepStart_ = now;
    ++steps_;
    return now - start_ + longest_ <= budget_;
  }
  // Whether the steps so far took no longer than the time they simulated, `stepSeconds` each:
  // steps that take longer fall behind real time even when all fit in the budget.
  bool keptPace(double stepSeconds) const { return stepStart_ - start_ <= steps_ * stepSeconds; }
  double longestStep() const { return longest_; }
  double budget() const { return budget_; }

 private:
  SecondsClock clock_;
  double budget_;
  double start_;
  double stepStart_;
  double longest_ = 0;
  int steps_ = 0;
};

// Whether a simulation keeps real time, told when it starts not to: the first time at once, then
// at most once a second with the count of times so far (a world on the edge falls behind and
// catches up again every few frames).
class RealTimeWatch {
 public:
  // After each frame that stepped: whether it fell behind (dropped time it could not simulate, or
  // took longer for its steps than the time they simulated). True when a line is due.
  bool noteFrame(bool fellBehind) {
    const bool starts = fellBehind && !behind_;
    behind_ = fellBehind;
    return starts && starts_.note();
  }
  int64_t count() const { return starts_.count(); }
  // A new world: it keeps real time until it shows otherwise, and its first line comes at once.
  void restart() { *this = RealTimeWatch(); }

 private:
  bool behind_ = false;
  ThrottledCount starts_;
};

// The line telling that a world started to run slower than real time, and how often it did.
inline std::string slowerThanRealTimeLine(std::string_view who, double stepSeconds, double budgetSeconds,
                                          int64_t times) {
  const auto ms = [](double seconds) { return std::to_string(std::lround(seconds * 1e3)); };
  return std::string(who) + ": the world runs slower than real time: one step takes " + ms(stepSeconds) +
         " ms, and a frame gives its steps at most " + ms(budgetSeconds) + " ms (" + std::to_string(times) +
         (times == 1 ? " time" : " times") + " so far)";
}

}  // namespace platform
