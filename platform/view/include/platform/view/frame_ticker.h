#pragma once
// The view layer's frame: about 60 times a second on the main loop, `beforeFrame` (input, for a
// window), then the animations advanced on the animation clock (ends, completions, redraws), then
// `afterFrame` (presenting). Every host of views - the window and headless roots alike - drives
// its animations through one of these, so animations behave the same everywhere.
//
// Idle: the ticks run while an animation runs or `needsFrames` answers true, and stop when a tick
// finds neither; the next change of any layer (or start()) wakes them. Main thread only.

#include <functional>

namespace platform::view {

class FrameTicker {
 public:
  static constexpr unsigned kTickMilliseconds = 16;

  explicit FrameTicker(std::function<void()> beforeFrame = {}, std::function<void()> afterFrame = {},
                       std::function<bool()> needsFrames = {});
  ~FrameTicker();  // no tick after this
  FrameTicker(const FrameTicker&) = delete;
  FrameTicker& operator=(const FrameTicker&) = delete;

  // Ticks again when asleep.
  void start();
  bool isTicking() const { return source_ != 0; }
  // One frame now (the ticks call this too).
  void tick();

 private:
  bool step();  // one tick; false when it went to sleep

  std::function<void()> beforeFrame_;
  std::function<void()> afterFrame_;
  std::function<bool()> needsFrames_;
  unsigned source_ = 0;
};

}  // namespace platform::view
