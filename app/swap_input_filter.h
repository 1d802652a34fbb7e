#pragma once
// Input made while the main loop was busy with a world swap was aimed at what was on show
// before it: delivered afterwards, a press lands on whatever the new project shows at that
// point (the second click of a double click on the launcher's button would press a button of
// the project it opened). At the end of every swap the window's pending presses, keys and typed
// text are dropped; the drags and releases of the dropped presses, of the presses the earlier
// world took and of the dropped keys are dropped as they come.
//
// A click sequence begun before a swap is not the new world's either: a press that continues it
// (the same button, within the double-click time and distance of the press before it) is
// dropped with its drags and release, however long after the swap it is read. On X the press's
// own time from the server counts, so that a main loop held up after the swap (a 3D engine
// starting) does not turn the second click of a double click into a first one; elsewhere SDL's
// click count, taken when the press is read.
//
// SDL has one event filter per process, so there is one of these, for the application's window;
// the filter it replaces still sees every event it lets through. Main thread, except the filter.

#include <cstdint>
#include <mutex>
#include <optional>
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
  struct Press {
    std::uint8_t button = 0;
    int x = 0, y = 0;
    std::uint32_t time = 0;  // milliseconds, the server's clock when `serverTime`
    bool serverTime = false;
  };

  static int dropMadeBefore(void* self, SDL_Event* event);
  static int dropFollowUps(void* self, SDL_Event* event);
  // Whether `press` continues the click sequence of the press before it.
  bool continuesSequence(const Press& press, const SDL_Event& event) const;

  std::mutex lock_;  // SDL may call the filter from the thread that posts an event
  std::uint32_t droppedButtons_ = 0;  // SDL button mask of the dropped presses still held
  std::uint32_t heldButtons_ = 0;     // SDL button mask of the delivered presses still held
  std::set<int> droppedKeys_;         // scancodes of the dropped key presses still held
  std::optional<Press> lastPress_;
  bool sequenceBeforeSwap_ = false;   // the last press's click sequence began before the last swap
  std::optional<Press> windowSystemPress_;  // the server's record of the press SDL is reading
  bool takesSystemEvents_ = false;    // the window system's events are turned on for this filter
  std::uint32_t doubleClickMs_ = 500;
  int doubleClickRadius_ = 32;
  int (*previousFilter_)(void*, SDL_Event*) = nullptr;
  void* previousData_ = nullptr;
};
