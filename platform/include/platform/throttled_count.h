#pragma once
// A count of something that may happen millions of times, told in lines: the first time at once,
// then at most once a second with the count so far, also after a pause of any length; and, when
// the counting stops, the count once more a second after the last line (lineOwed, asked by what
// runs every frame) or when what counted ends (untold). Each count reads a coarse clock, a few
// nanoseconds: reading it only every so many counts missed batches smaller than that.

#include <time.h>

#include <cstdint>

namespace platform {

// Milliseconds on a clock that never goes back.
using ThrottleClock = int64_t (*)();

inline int64_t coarseMonotonicMs() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
  return int64_t{now.tv_sec} * 1000 + now.tv_nsec / 1000000;
}

// The clock every count reads; tests put their own in its place.
inline ThrottleClock throttleClock = &coarseMonotonicMs;

class ThrottledCount {
 public:
  static constexpr int64_t kQuietMs = 1000;

  // Counts one; true when a line with count() is due.
  bool note() {
    ++count_;
    const int64_t now = throttleClock();
    if (told_ != 0 && now - toldAt_ < kQuietMs) return false;
    told(now);
    return true;
  }
  // Counts nothing; true when counts went untold and a second has passed since the last line.
  bool lineOwed() {
    if (told_ == count_) return false;
    const int64_t now = throttleClock();
    if (now - toldAt_ < kQuietMs) return false;
    told(now);
    return true;
  }
  // Whether the last line left counts untold; what counted is ending, and says so at once.
  bool untold() const { return told_ != count_; }
  // From nothing again, the next count told at once.
  void restart() { *this = ThrottledCount(); }
  int64_t count() const { return count_; }

 private:
  void told(int64_t now) {
    told_ = count_;
    toldAt_ = now;
  }

  int64_t count_ = 0;
  int64_t told_ = 0;  // the count the last line told; 0 before the first
  int64_t toldAt_ = 0;
};

}  // namespace platform
