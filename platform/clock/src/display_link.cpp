#include "platform/display_link.h"

#include <glib.h>

#include <utility>

namespace platform {

DisplayLink::DisplayLink(std::function<void()> onFrame) : onFrame_(std::move(onFrame)) {
  source_ = schedule();
  usable_ = source_ != 0;
}

DisplayLink::~DisplayLink() {
  if (source_ != 0) g_source_remove(source_);
}

unsigned DisplayLink::schedule() {
  // GLib schedules the next dispatch from the time this one ran, so a late frame is never
  // followed by a burst of catch-up frames.
  return g_timeout_add_full(G_PRIORITY_DEFAULT, 1000 / kFramesPerSecond, &DisplayLink::fire, this, nullptr);
}

void DisplayLink::setActive(bool active) {
  if (!usable_ || active == (source_ != 0)) return;
  if (active) {
    source_ = schedule();
  } else {
    g_source_remove(source_);
    source_ = 0;
  }
}

int DisplayLink::fire(void* self) {
  auto* link = static_cast<DisplayLink*>(self);
  // A copy: the frame may destroy the link (a scene view stopping it).
  std::function<void()> frame = link->onFrame_;
  if (frame) frame();
  // A link destroyed or made inactive by the frame has removed this source already; GLib does
  // not call a removed source again, whatever is returned.
  return G_SOURCE_CONTINUE;
}

}  // namespace platform
