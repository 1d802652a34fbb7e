#include "platform/view/frame_ticker.h"

#include "platform/view/animation_group.h"
#include "change_notice.h"

#include <glib.h>

#include <algorithm>
#include <utility>

namespace platform::view {

namespace {

constexpr std::int64_t kTickUs = std::int64_t{FrameTicker::kTickMilliseconds} * 1000;

struct TickSource {
  GSource base;
  FrameTicker* ticker;
};

}  // namespace

int FrameTicker::dispatch(GSource* source, int (*)(void*), void*) {
  reinterpret_cast<TickSource*>(source)->ticker->step();
  return G_SOURCE_CONTINUE;
}

FrameTicker::FrameTicker(std::function<void()> beforeFrame, std::function<void()> afterFrame,
                         std::function<bool()> needsFrames)
    : beforeFrame_(std::move(beforeFrame)), afterFrame_(std::move(afterFrame)), needsFrames_(std::move(needsFrames)) {
  // A source woken by its ready time alone: ticks keep to their grid instead of drifting by the
  // time each one takes, as an interval re-armed after every dispatch would.
  static GSourceFuncs funcs = {nullptr, nullptr, &FrameTicker::dispatch, nullptr, nullptr, nullptr};
  source_ = g_source_new(&funcs, sizeof(TickSource));
  reinterpret_cast<TickSource*>(source_)->ticker = this;
  g_source_set_priority(source_, G_PRIORITY_DEFAULT);
  g_source_attach(source_, nullptr);
  start();
}

FrameTicker::~FrameTicker() {
  detail::stopWaitingForLayerChange(this);
  g_source_destroy(source_);
  g_source_unref(source_);
}

void FrameTicker::scheduleAt(std::int64_t dueUs) {
  dueUs_ = dueUs;
  ticking_ = true;
  g_source_set_ready_time(source_, dueUs);
}

void FrameTicker::start() {
  detail::stopWaitingForLayerChange(this);
  if (ticking_ || stopped_) return;
  // A change after a quiet spell is shown at once; one right after a tick waits for the next
  // grid point, so that ticks never come closer than a tick apart.
  const std::int64_t now = g_get_monotonic_time();
  scheduleAt(lastTickUs_ != 0 && now < lastTickUs_ + kTickUs ? lastTickUs_ + kTickUs : now);
}

void FrameTicker::stop() {
  stopped_ = true;
  ticking_ = false;
  g_source_set_ready_time(source_, -1);
  detail::stopWaitingForLayerChange(this);
}

void FrameTicker::tick() {
  if (stopped_) return;
  if (beforeFrame_) beforeFrame_();
  if (stopped_) return;
  advanceAnimations();
  if (afterFrame_) afterFrame_();
}

void FrameTicker::step() {
  lastTickUs_ = dueUs_;
  // Asleep until decided otherwise: a change made during the tick must not wake it again.
  g_source_set_ready_time(source_, -1);
  tick();
  if (stopped_) return;
  if (hasRunningAnimations() || (needsFrames_ && needsFrames_())) {
    // A tick that took longer than a tick is followed by the next one at once, and the grid
    // starts again from there: one late tick, never a burst of catch-up ticks, and no wait
    // for a grid point that would halve the rate of a frame just over a tick long.
    scheduleAt(std::max(lastTickUs_ + kTickUs, g_get_monotonic_time()));
    return;
  }
  ticking_ = false;
  detail::waitForLayerChange(this, [](void* self) { static_cast<FrameTicker*>(self)->start(); });
}

}  // namespace platform::view
