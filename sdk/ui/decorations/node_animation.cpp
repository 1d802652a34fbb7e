/*
 * Defers a block of view changes to the main loop and runs it inside an ease-in-ease-out animation
 * group. While the block runs, the static inFlight_ and duration_ fields publish that group's
 * duration, so setViewTransform can animate transforms over the same time.
 */
#include "ui/decorations/node_animation.h"

#include "platform/main_loop.h"
#include "platform/view/animation_group.h"

#include <glib.h>

#include <cmath>

namespace vantrel {

namespace {
// Longest wait a timer can express; later starts wait this long.
constexpr double kMaxDelaySeconds = 86400.0 * 24;
}  // namespace

void NodeAnimation::run(double duration, double delay, std::function<void()> animations,
                        std::function<void()> completion) {
  // A NaN, infinite or negative duration becomes 0.
  if (!std::isfinite(duration) || duration < 0) duration = 0;
  auto body = [duration, animations = std::move(animations), completion = std::move(completion)]() mutable {
    platform::view::AnimationGroupOptions options;
    options.duration = duration;
    options.timing = platform::view::TimingFunction::EaseInEaseOut;
    options.allowsImplicitAnimation = true;
    platform::view::runAnimationGroup(
        options,
        [&] {
          // The outer values are saved and restored, so a block run inside another block hands the
          // outer duration back when it returns.
          const bool outerInFlight = inFlight_;
          const double outerDuration = duration_;
          inFlight_ = true;
          duration_ = duration;
          if (animations) animations();
          inFlight_ = outerInFlight;
          duration_ = outerDuration;
        },
        std::move(completion));
  };
  if (std::isfinite(delay) && delay > 0) {
    // The cap is 24 days; 2,073,600,000 ms still fits in a 32-bit guint.
    const auto ms = static_cast<guint>(std::min(delay, kMaxDelaySeconds) * 1000.0);
    // The body lives on the heap for the timer. GLib's destroy notify deletes it after its single
    // call (G_SOURCE_REMOVE), and also if the source is removed first.
    auto* held = new std::function<void()>(std::move(body));
    g_timeout_add_full(
        G_PRIORITY_DEFAULT, ms,
        [](gpointer data) -> gboolean {
          (*static_cast<std::function<void()>*>(data))();
          return G_SOURCE_REMOVE;
        },
        held, [](gpointer data) { delete static_cast<std::function<void()>*>(data); });
  } else {
    // No usable delay (zero, negative or non-finite) means the next turn of the main loop.
    platform::postToMain(std::move(body));
  }
}

}  // namespace vantrel
