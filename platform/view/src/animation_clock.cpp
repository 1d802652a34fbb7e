/*
 * Supplies the process-wide animation clock. By default it is a monotonic clock in seconds, and
 * setAnimationClock can replace it. While any OneInstantScope is alive, animationClock returns a
 * cached clock that reads the installed one at most once, so every caller in that span sees the
 * same instant. Scopes nest through a counter, and only the outermost one clears the cached
 * reading.
 */
#include "platform/view/animation_clock.h"

#include <glib.h>

namespace platform::view {

namespace {
class MonotonicClock final : public AnimationClock {
 public:
  // g_get_monotonic_time gives microseconds; dividing by 1e6 yields seconds.
  double now() const override { return static_cast<double>(g_get_monotonic_time()) / 1e6; }
};

std::shared_ptr<AnimationClock>& installed() {
  static std::shared_ptr<AnimationClock> clock = std::make_shared<MonotonicClock>();
  return clock;
}

// The installed clock read once, while a OneInstantScope lives.
class InstantClock final : public AnimationClock {
 public:
  double now() const override {
    if (!read_) {
      value_ = installed()->now();
      read_ = true;
    }
    return value_;
  }
  // The next now() reads the installed clock again.
  void forget() { read_ = false; }

 private:
  mutable double value_ = 0;
  mutable bool read_ = false;
};

InstantClock& instant() {
  static InstantClock clock;
  return clock;
}
int instantScopes = 0;
}  // namespace

AnimationClock& animationClock() {
  if (instantScopes > 0) return instant();
  return *installed();
}

void setAnimationClock(std::shared_ptr<AnimationClock> clock) {
  // A null clock restores the monotonic default. The cached instant is dropped because it came
  // from the old clock.
  installed() = clock ? std::move(clock) : std::make_shared<MonotonicClock>();
  instant().forget();
}

OneInstantScope::OneInstantScope() {
  // Only the outermost scope forgets the cached reading, so nested scopes share their outer
  // scope's instant.
  if (instantScopes++ == 0) instant().forget();
}

OneInstantScope::~OneInstantScope() { --instantScopes; }

}  // namespace platform::view
