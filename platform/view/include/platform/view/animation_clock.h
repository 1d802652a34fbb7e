#pragma once
// The one clock of every animation in the view layer. The default reads the monotonic clock;
// tests install a SteppedClock and move time by hand.

#include <memory>

namespace platform::view {

class AnimationClock {
 public:
  virtual ~AnimationClock() = default;
  virtual double now() const = 0;  // seconds
};

class SteppedClock final : public AnimationClock {
 public:
  explicit SteppedClock(double start = 0) : now_(start) {}
  double now() const override { return now_; }
  void advance(double seconds) { now_ += seconds; }
  void set(double seconds) { now_ = seconds; }

 private:
  double now_;
};

// The clock in use; never null.
AnimationClock& animationClock();
// Installs `clock` for the whole view layer; null restores the monotonic clock.
void setAnimationClock(std::shared_ptr<AnimationClock> clock);

}  // namespace platform::view
