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

// While one lives, every reading of the animation clock answers one instant, read from the
// clock the first time it is asked for: a composition shows all its layers at the same time and
// reads the clock at most once, and not at all when nothing animates. Scopes may nest; the
// outermost one decides. Main thread only.
class OneInstantScope {
 public:
  OneInstantScope();
  ~OneInstantScope();
  OneInstantScope(const OneInstantScope&) = delete;
  OneInstantScope& operator=(const OneInstantScope&) = delete;
};

}  // namespace platform::view
