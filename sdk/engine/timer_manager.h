#pragma once
// The timer table: one-shot and repeating timers on the main loop, and per-frame loops (kept in
// the AnimationManager's loop table). Timeouts, intervals and loops share one id space, counted
// from 1 and never reused.

#include "engine/animation_manager.h"
#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <map>
#include <mutex>

typedef struct _GSource GSource;

namespace vantrel {

class TimerManager {
 public:
  // Longest delay a timer accepts, in milliseconds; longer ones are clamped to it.
  static constexpr double kMaxDelayMs = 2147483647.0;

  explicit TimerManager(AnimationManager& animationManager);
  ~TimerManager();
  TimerManager(const TimerManager&) = delete;
  TimerManager& operator=(const TimerManager&) = delete;

  int64_t setTimeout(ProtectedValue callback, double delayMs) { return createTimer(std::move(callback), delayMs, false); }
  int64_t setInterval(ProtectedValue callback, double delayMs) { return createTimer(std::move(callback), delayMs, true); }
  int64_t setLoop(ProtectedValue callback);

  // Removes the timeout, interval or loop of that id; an unknown id does nothing.
  void clear(int64_t id);

  // Per-world release: that world's timeouts and intervals (its loops go with the
  // AnimationManager's release).
  void cancelAll(JSContextRef context);

  size_t timerCount() const;

  // A delay as the platform timer takes it: NaN, negative and infinite read as 0, huge ones are
  // clamped, fractions are rounded up to whole milliseconds.
  static unsigned clampDelay(double delayMs);

 private:
  struct TimerEntry {
    GSource* source = nullptr;
    ProtectedValue callback;
    bool repeats = false;
  };
  struct Firing;

  int64_t createTimer(ProtectedValue callback, double delayMs, bool repeats);
  static int fire(void* firing);
  bool fire(int64_t id);

  AnimationManager& animationManager_;
  mutable std::mutex lock_;
  std::map<int64_t, TimerEntry> timers_;
  int64_t nextId_ = 0;
};

}  // namespace vantrel
