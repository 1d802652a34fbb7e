/*
 * Wraps GIO's network monitor: the constructor connects to network-changed and queues an idle
 * callback that reports the current availability once, and the destructor removes whichever of the
 * two is still pending.
 */
#include "platform/reachability_monitor.h"

#include <gio/gio.h>

namespace platform {

ReachabilityMonitor::ReachabilityMonitor(Handler handler) : handler_(std::move(handler)) {
  monitor_ = g_network_monitor_get_default();  // process-wide; not ours to unref
  // Without a monitor, no report ever comes.
  if (monitor_ == nullptr) return;
  signal_ = g_signal_connect(monitor_, "network-changed", G_CALLBACK(&ReachabilityMonitor::changed), this);
  // GIO says nothing until something changes; the state at start is reported like a change.
  firstSource_ = g_idle_add(&ReachabilityMonitor::firstReport, this);
}

ReachabilityMonitor::~ReachabilityMonitor() {
  if (firstSource_ != 0) g_source_remove(firstSource_);
  if (monitor_ != nullptr && signal_ != 0) g_signal_handler_disconnect(monitor_, signal_);
}

void ReachabilityMonitor::changed(GNetworkMonitor* /*monitor*/, int available, void* self) {
  auto* watcher = static_cast<ReachabilityMonitor*>(self);
  if (watcher->handler_) watcher->handler_(available != 0);
}

int ReachabilityMonitor::firstReport(void* self) {
  auto* watcher = static_cast<ReachabilityMonitor*>(self);
  // Zeroed before the handler runs, since returning G_SOURCE_REMOVE ends the source and the
  // destructor must not remove it again.
  watcher->firstSource_ = 0;
  const bool available = g_network_monitor_get_network_available(watcher->monitor_) != 0;
  if (watcher->handler_) watcher->handler_(available);
  return G_SOURCE_REMOVE;
}

}  // namespace platform
