#pragma once
// Whether the network is reachable, from GIO's network monitor. Reports arrive on the main loop:
// the state at start as the first report, on a later turn, then every report GIO makes.
// Main thread only.

#include <functional>

typedef struct _GNetworkMonitor GNetworkMonitor;

namespace platform {

class ReachabilityMonitor {
 public:
  using Handler = std::function<void(bool reachable)>;

  explicit ReachabilityMonitor(Handler handler);
  ~ReachabilityMonitor();
  ReachabilityMonitor(const ReachabilityMonitor&) = delete;
  ReachabilityMonitor& operator=(const ReachabilityMonitor&) = delete;

 private:
  static void changed(GNetworkMonitor* monitor, int available, void* self);
  static int firstReport(void* self);

  Handler handler_;
  GNetworkMonitor* monitor_ = nullptr;
  unsigned long signal_ = 0;
  unsigned firstSource_ = 0;
};

}  // namespace platform
