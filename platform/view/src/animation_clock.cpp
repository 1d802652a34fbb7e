#include "platform/view/animation_clock.h"

#include <glib.h>

namespace platform::view {

namespace {
class MonotonicClock final : public AnimationClock {
 public:
  double now() const override { return static_cast<double>(g_get_monotonic_time()) / 1e6; }
};

std::shared_ptr<AnimationClock>& installed() {
  static std::shared_ptr<AnimationClock> clock = std::make_shared<MonotonicClock>();
  return clock;
}
}  // namespace

AnimationClock& animationClock() { return *installed(); }

void setAnimationClock(std::shared_ptr<AnimationClock> clock) {
  installed() = clock ? std::move(clock) : std::make_shared<MonotonicClock>();
}

}  // namespace platform::view
