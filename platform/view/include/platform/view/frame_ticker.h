#pragma once
// The view layer's frame: about 60 times a second on the main loop, `beforeFrame` (input, for a
// window), then the animations advanced on the animation clock (ends, completions, redraws), then
// `afterFrame` (presenting). Every host of views - the window and headless roots alike - drives
// its animations through one of these, so animations behave the same everywhere.
//
// Ticks fall on a steady grid, kTickMilliseconds apart, however long each one takes; a tick that
// takes longer than that is followed by the next at once (the grid starting again from there),
// never by a burst of catch-up ticks.
//
// Idle: the ticks run while an animation runs or `needsFrames` answers true, and stop when a tick
// finds neither; the next change of any layer (or start()) wakes them. A wake more than a tick
// after the last tick ticks at once; a sooner one at the next grid point. Main thread only.

#include <cstdint>
#include <functional>

typedef struct _GSource GSource;

namespace platform::view {

class FrameTicker {
 public:
  static constexpr unsigned kTickMilliseconds = 16;

  explicit FrameTicker(std::function<void()> beforeFrame = {}, std::function<void()> afterFrame = {},
                       std::function<bool()> needsFrames = {});
  ~FrameTicker();  // no tick after this
  FrameTicker(const FrameTicker&) = delete;
  FrameTicker& operator=(const FrameTicker&) = delete;

  // Ticks again when asleep (not once stopped).
  void start();
  // No tick after the one running, if any, for good: the run is ending. A tick that stops itself
  // in `beforeFrame` ends there, without the animations or `afterFrame`.
  void stop();
  bool isTicking() const { return ticking_; }
  // One frame now (the ticks call this too).
  void tick();

 private:
  static int dispatch(GSource* source, int (*)(void*), void*);
  void step();  // one scheduled tick, then the next one or sleep
  void scheduleAt(std::int64_t dueUs);

  std::function<void()> beforeFrame_;
  std::function<void()> afterFrame_;
  std::function<bool()> needsFrames_;
  GSource* source_ = nullptr;
  bool ticking_ = false;
  bool stopped_ = false;
  std::int64_t dueUs_ = 0;       // the grid point of the scheduled (or last) tick
  std::int64_t lastTickUs_ = 0;  // when the last scheduled tick was due; 0 before any
};

}  // namespace platform::view
