#include "viewer/frame_wake.h"

#include <glib.h>

#include <utility>

namespace vantrel {

namespace {

struct WakeSource {
  GSource base;
  FrameWake* wake;
};

}  // namespace

FrameWake::FrameWake(std::function<bool()> wanted, std::function<void()> wake)
    : wanted_(std::move(wanted)), wake_(std::move(wake)) {
  static GSourceFuncs funcs = {&FrameWake::prepare, nullptr, &FrameWake::dispatch, nullptr, nullptr, nullptr};
  source_ = g_source_new(&funcs, sizeof(WakeSource));
  reinterpret_cast<WakeSource*>(source_)->wake = this;
  // Asked before the sources of lower priority, so that a turn with other work ready asks too.
  g_source_set_priority(source_, G_PRIORITY_HIGH);
  g_source_attach(source_, nullptr);
}

FrameWake::~FrameWake() {
  g_source_destroy(source_);
  g_source_unref(source_);
}

int FrameWake::prepare(GSource* source, int* timeout) {
  *timeout = -1;  // no wait of its own
  FrameWake& self = *reinterpret_cast<WakeSource*>(source)->wake;
  return self.watching_ && self.wanted_() ? TRUE : FALSE;
}

int FrameWake::dispatch(GSource* source, int (*)(void*), void*) {
  FrameWake& self = *reinterpret_cast<WakeSource*>(source)->wake;
  if (self.watching_) {
    self.watching_ = false;
    self.wake_();
  }
  return G_SOURCE_CONTINUE;
}

}  // namespace vantrel
