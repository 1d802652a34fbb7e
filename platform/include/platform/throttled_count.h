#pragma once
// A count of something that may happen millions of times, told in a line: the first time at
// once, then at most once a second, each line with the count so far. The clock is read only
// every `clockEvery` counts, so that counting costs next to nothing.

#include <chrono>
#include <cstdint>

namespace platform {

class ThrottledCount {
 public:
  explicit ThrottledCount(int64_t clockEvery) : clockEvery_(clockEvery) {}

  // Counts one; true when a line is due.
  bool note() {
    ++count_;
    if (told_ && count_ % clockEvery_ != 0) return false;
    const auto now = std::chrono::steady_clock::now();
    if (told_ && now - last_ < std::chrono::seconds(1)) return false;
    told_ = true;
    last_ = now;
    return true;
  }
  int64_t count() const { return count_; }

 private:
  int64_t clockEvery_;
  int64_t count_ = 0;
  bool told_ = false;
  std::chrono::steady_clock::time_point last_{};
};

}  // namespace platform
