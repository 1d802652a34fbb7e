#pragma once
// Input made while the main loop was busy with a world swap was aimed at what was on show
// before it: delivered afterwards, a press lands on whatever the new project shows at that
// point (the second click of a double click on the launcher's button would press a button of
// the project it opened). At the end of every swap the window's pending presses, keys and typed
// text are dropped; the drags and releases of the dropped presses, and the releases of the
// dropped keys, are dropped as they come. So are the repeated clicks (the second of a double
// click) that come after a swap before any first click: they end a gesture begun before it.
//
// SDL has one event filter per process, so there is one of these, for the application's window;
// the filter it replaces still sees every event it lets through. Main thread, except the filter.

#include <cstdint>
#include <mutex>
#include <set>

union SDL_Event;

class SwapInputFilter {
 public:
  SwapInputFilter();
  ~SwapInputFilter();
  SwapInputFilter(const SwapInputFilter&) = delete;
  SwapInputFilter& operator=(const SwapInputFilter&) = delete;

  // Drops what the user did until now that the window has not handled yet. Needs SDL's video
  // (a window open).
  void dropPendingInput();

 private:
  static int dropMadeBefore(void* self, SDL_Event* event);
  static int dropFollowUps(void* self, SDL_Event* event);

  std::mutex lock_;  // SDL may call the filter from the thread that posts an event
  std::uint32_t droppedButtons_ = 0;  // SDL button mask of the dropped presses still held
  std::set<int> droppedKeys_;         // scancodes of the dropped key presses still held
  bool dropRepeatedClicks_ = false;   // a swap ended and no first click has come since
  int (*previousFilter_)(void*, SDL_Event*) = nullptr;
  void* previousData_ = nullptr;
};
