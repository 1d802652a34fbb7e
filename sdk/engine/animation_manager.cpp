/*
 * Drives per-frame loop callbacks and timed progress animations from one clock. tick() first calls
 * every loop with the seconds since the previous loop tick. It then calls each unpaused animation
 * with its progress capped at 1, removes finished ones afterwards, and deactivates the display
 * link when nothing needs ticks. Adding a loop or animation, or resuming one, wakes the link
 * again. A scene view holding the clock through takeClock() removes the display link until the
 * last holder releases it.
 */
#include "engine/animation_manager.h"

#include "platform/display_link.h"
#include "platform/media_clock.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vantrel {

AnimationManager::AnimationManager(Clock clock)
    : clock_(clock ? std::move(clock) : Clock(platform::mediaTime)) {}

AnimationManager::~AnimationManager() = default;

double AnimationManager::now() const { return clock_(); }

void AnimationManager::tick() {
  const double now = clock_();

  if (!loops_.empty()) {
    // Because lastTime_ 0 means unset, the first tick with loops reports 0 elapsed seconds.
    if (lastTime_ == 0) lastTime_ = now;
    const double elapsed = now - lastTime_;
    // Read once: loops added or removed by a callback count from the next tick.
    std::vector<ProtectedValue> pass;
    pass.reserve(loops_.size());
    for (const auto& entry : loops_) pass.push_back(entry.second);
    for (const ProtectedValue& loop : pass) {
      JSValueRef argument = JSValueMakeNumber(loop.context(), elapsed);
      loop.call({&argument, 1});
    }
    lastTime_ = now;
  }

  // Ids are copied first because callbacks may add or erase animations while the map is walked.
  std::vector<int64_t> ids;
  ids.reserve(animations_.size());
  for (const auto& entry : animations_) ids.push_back(entry.first);
  std::vector<int64_t> finished;
  for (int64_t id : ids) {
    auto found = animations_.find(id);
    if (found == animations_.end() || found->second.paused) continue;  // stopped by a callback
    const Animation& animation = found->second;
    // Progress is elapsed seconds over duration. Started at 10.0 with duration 0.5, a tick at
    // 10.25 gives 0.5. A zero duration jumps straight to 1.
    float progress = animation.duration == 0
                         ? 1.0f
                         : static_cast<float>(now - animation.startTime) / animation.duration;
    if (progress >= 1.0f) {
      progress = 1.0f;
      finished.push_back(id);
    }
    ProtectedValue callback = animation.callback;  // the call may remove the entry
    JSValueRef argument = JSValueMakeNumber(callback.context(), progress);
    callback.call({&argument, 1});
  }
  // A finished animation gets its final call with 1 before it is removed here. Erasing an id that
  // a callback already stopped does nothing.
  for (int64_t id : finished) animations_.erase(id);
  // Nothing left to call: the display link stops waking the process until a loop or an
  // animation needs it (every call would have been a tick without effect).
  if (displayLink_ && !needsTicks()) displayLink_->setActive(false);
}

bool AnimationManager::needsTicks() const {
  if (!loops_.empty()) return true;
  return std::any_of(animations_.begin(), animations_.end(), [](const auto& entry) { return !entry.second.paused; });
}

bool AnimationManager::displayLinkTicking() const { return displayLink_ && displayLink_->active(); }

void AnimationManager::wakeDisplayLink() {
  if (displayLink_) displayLink_->setActive(true);
}

int64_t AnimationManager::animate(ProtectedValue callback, float durationMs) {
  // Pre-increment, so the first id is 1.
  const int64_t id = ++nextId_;
  Animation animation;
  animation.id = id;
  // A duration that is not a number would never finish: it ends at once, like 0.
  animation.duration = std::isnan(durationMs) ? 0.0f : durationMs / 1000.0f;
  animation.callback = std::move(callback);
  animation.startTime = clock_();
  animations_[id] = std::move(animation);
  wakeDisplayLink();
  return id;
}

void AnimationManager::pauseAnimation(int64_t id) {
  auto found = animations_.find(id);
  if (found == animations_.end() || found->second.paused) return;
  Animation& animation = found->second;
  // The elapsed time is capped at the duration, so an animation paused past its end resumes at
  // progress 1.
  animation.pausedTime = std::min(animation.duration, static_cast<float>(clock_() - animation.startTime));
  animation.paused = true;
}

void AnimationManager::resumeAnimation(int64_t id) {
  auto found = animations_.find(id);
  if (found == animations_.end() || !found->second.paused) return;
  Animation& animation = found->second;
  // The start moves back by the paused elapsed time. Paused at 0.2 s and resumed at 50.0, it
  // starts at 49.8, so progress continues from 0.2 s.
  animation.startTime = clock_() - animation.pausedTime;
  animation.paused = false;
  wakeDisplayLink();
}

bool AnimationManager::stopAnimation(int64_t id) { return animations_.erase(id) != 0; }

void AnimationManager::cancelAll(JSContextRef context) {
  std::erase_if(loops_, [context](const auto& entry) { return entry.second.isIn(context); });
  std::erase_if(animations_, [context](const auto& entry) { return entry.second.callback.isIn(context); });
  // Resetting lastTime_ makes the next loop's first tick report 0 rather than the gap since the
  // old loops.
  if (loops_.empty()) lastTime_ = 0;
}

void AnimationManager::startDisplayLink() {
  useCustomUpdater_ = false;
  if (displayLink_) return;
  // The link calls tick() through this manager. It is kept only if it runs; otherwise displayLink_
  // stays empty and hasDisplayLink() is false.
  auto link = std::make_unique<platform::DisplayLink>([this] { tick(); });
  if (link->running()) displayLink_ = std::move(link);
}

void AnimationManager::stopDisplayLink() {
  useCustomUpdater_ = true;
  // Destroying the link ends its callbacks, and wakeDisplayLink() does nothing until
  // startDisplayLink().
  displayLink_.reset();
}

void AnimationManager::takeClock(const void* holder) {
  if (std::find(clockHolders_.begin(), clockHolders_.end(), holder) != clockHolders_.end()) return;
  clockHolders_.push_back(holder);
  stopDisplayLink();
}

void AnimationManager::releaseClock(const void* holder) {
  const auto found = std::find(clockHolders_.begin(), clockHolders_.end(), holder);
  if (found == clockHolders_.end()) return;
  clockHolders_.erase(found);
  // Once no holder is left, the display link drives tick() again.
  if (clockHolders_.empty()) startDisplayLink();
}

bool AnimationManager::ticksFor(const void* holder) const {
  return clockHolders_.empty() || clockHolders_.front() == holder;
}

void AnimationManager::addLoop(int64_t id, ProtectedValue callback) {
  loops_[id] = std::move(callback);
  wakeDisplayLink();
}

bool AnimationManager::removeLoop(int64_t id) { return loops_.erase(id) != 0; }

}  // namespace vantrel
