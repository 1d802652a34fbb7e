#pragma once
// The frame clock: per-frame loop callbacks with the elapsed seconds, and progress animations
// from 0 to 1 over a duration. Ticks come from the display link, or from a scene view's draw
// while one is on screen. Main thread only; the loop table's insertions and removals made by the
// TimerManager happen under its lock, but still on the main thread.

#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace platform {
class DisplayLink;
}

namespace vantrel {

class AnimationManager {
 public:
  // Seconds of a monotonic clock; injectable so that tests can step time.
  using Clock = std::function<double()>;

  explicit AnimationManager(Clock clock = {});
  ~AnimationManager();
  AnimationManager(const AnimationManager&) = delete;
  AnimationManager& operator=(const AnimationManager&) = delete;

  // One frame: every loop with the seconds since the previous loop tick, then every running
  // animation with its progress; finished animations are dropped.
  void tick();
  void step() { tick(); }

  // A new animation over `durationMs` milliseconds; its id (ids count from 1).
  int64_t animate(ProtectedValue callback, float durationMs);
  void pauseAnimation(int64_t id);
  void resumeAnimation(int64_t id);
  // Removes an animation without a final call; false for an unknown id.
  bool stopAnimation(int64_t id);

  // Per-world release: that world's loops and animations.
  void cancelAll(JSContextRef context);

  // Starts the display link unless one runs; ends custom updating.
  void startDisplayLink();
  // A scene view takes over the clock: the display link stops until startDisplayLink().
  void stopDisplayLink();
  // The link exists from construction; it only ticks while a loop or animation needs it.
  bool hasDisplayLink() const { return displayLink_ != nullptr; }
  // Whether the display link wakes the process now (false while nothing needs ticks).
  bool displayLinkTicking() const;
  bool useCustomUpdater() const { return useCustomUpdater_; }

  // Scene views in a window drive the clock from their own frames. Holders are kept in the order
  // they took it and only the first one ticks; when it leaves the next takes over, and when the
  // last leaves the display link starts again. Taking it twice or leaving without it does nothing.
  void takeClock(const void* holder);
  void releaseClock(const void* holder);
  // Whether a frame of `holder` ticks the clock: it is the first holder, or nobody holds the
  // clock (a view drawing on request in no window).
  bool ticksFor(const void* holder) const;
  size_t clockHolderCount() const { return clockHolders_.size(); }

  // The loop table, kept by the TimerManager (timer ids).
  void addLoop(int64_t id, ProtectedValue callback);
  bool removeLoop(int64_t id);
  bool hasLoop(int64_t id) const { return loops_.count(id) != 0; }

  // Whether a tick would call anything: a loop, or an animation that is not paused.
  bool needsTicks() const;
  size_t loopCount() const { return loops_.size(); }
  size_t animationCount() const { return animations_.size(); }
  double lastTime() const { return lastTime_; }
  double now() const;

 private:
  struct Animation {
    int64_t id = 0;
    float duration = 0;  // seconds
    ProtectedValue callback;
    double startTime = 0;
    bool paused = false;
    float pausedTime = 0;
  };

  void wakeDisplayLink();

  Clock clock_;
  std::map<int64_t, ProtectedValue> loops_;
  std::map<int64_t, Animation> animations_;
  double lastTime_ = 0;  // 0: unset
  int64_t nextId_ = 0;
  std::unique_ptr<platform::DisplayLink> displayLink_;
  bool useCustomUpdater_ = false;
  std::vector<const void*> clockHolders_;
};

}  // namespace vantrel
