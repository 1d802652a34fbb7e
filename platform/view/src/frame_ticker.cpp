#include "platform/view/frame_ticker.h"

#include "platform/view/animation_group.h"
#include "change_notice.h"

#include <glib.h>

#include <utility>

namespace platform::view {

FrameTicker::FrameTicker(std::function<void()> beforeFrame, std::function<void()> afterFrame,
                         std::function<bool()> needsFrames)
    : beforeFrame_(std::move(beforeFrame)), afterFrame_(std::move(afterFrame)), needsFrames_(std::move(needsFrames)) {
  start();
}

FrameTicker::~FrameTicker() {
  detail::stopWaitingForLayerChange(this);
  if (source_ != 0) g_source_remove(source_);
}

void FrameTicker::start() {
  detail::stopWaitingForLayerChange(this);
  if (source_ != 0) return;
  source_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, kTickMilliseconds,
      [](gpointer self) -> gboolean {
        return static_cast<FrameTicker*>(self)->step() ? G_SOURCE_CONTINUE : G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void FrameTicker::tick() {
  if (beforeFrame_) beforeFrame_();
  advanceAnimations();
  if (afterFrame_) afterFrame_();
}

bool FrameTicker::step() {
  tick();
  if (hasRunningAnimations() || (needsFrames_ && needsFrames_())) return true;
  source_ = 0;
  detail::waitForLayerChange(this, [](void* self) { static_cast<FrameTicker*>(self)->start(); });
  return false;
}

}  // namespace platform::view
