#include "platform/display_link.h"

#include <glib.h>

#include <utility>

namespace platform {

DisplayLink::DisplayLink(std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {
  // GLib schedules the next dispatch from the time this one ran, so a late frame is never
  // followed by a burst of catch-up frames.
  source_ = g_timeout_add_full(G_PRIORITY_DEFAULT, 1000 / kFramesPerSecond,
                               &DisplayLink::fire, this, nullptr);
}

DisplayLink::~DisplayLink() {
  if (source_ != 0) g_source_remove(source_);
}

int DisplayLink::fire(void* self) {
  auto* link = static_cast<DisplayLink*>(self);
  // A copy: the frame may destroy the link (a scene view stopping it).
  std::function<void()> frame = link->onFrame_;
  if (frame) frame();
  return G_SOURCE_CONTINUE;
}

}  // namespace platform
