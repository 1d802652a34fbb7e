#include "swap_input_filter.h"

#include <SDL.h>

namespace {

std::uint32_t buttonBit(std::uint8_t button) { return SDL_BUTTON(button); }

}  // namespace

SwapInputFilter::SwapInputFilter() {
  SDL_GetEventFilter(&previousFilter_, &previousData_);
  SDL_SetEventFilter(&SwapInputFilter::dropFollowUps, this);
}

SwapInputFilter::~SwapInputFilter() { SDL_SetEventFilter(previousFilter_, previousData_); }

void SwapInputFilter::dropPendingInput() {
  // Whatever reached the display until now, in order, is in SDL's queue after this.
  SDL_PumpEvents();
  SDL_FilterEvents(&SwapInputFilter::dropMadeBefore, this);
  const std::lock_guard<std::mutex> guard(lock_);
  dropRepeatedClicks_ = true;
}

int SwapInputFilter::dropMadeBefore(void* data, SDL_Event* event) {
  auto& self = *static_cast<SwapInputFilter*>(data);
  const std::lock_guard<std::mutex> guard(self.lock_);
  switch (event->type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event->button.which == SDL_TOUCH_MOUSEID) return 1;
      self.droppedButtons_ |= buttonBit(event->button.button);
      return 0;
    case SDL_MOUSEBUTTONUP:
      if ((self.droppedButtons_ & buttonBit(event->button.button)) == 0) return 1;  // its press was handled
      self.droppedButtons_ &= ~buttonBit(event->button.button);
      return 0;
    case SDL_MOUSEMOTION:
      return (event->motion.state & self.droppedButtons_) == 0 ? 1 : 0;
    case SDL_KEYDOWN:
      self.droppedKeys_.insert(event->key.keysym.scancode);
      return 0;
    case SDL_KEYUP:
      return self.droppedKeys_.erase(event->key.keysym.scancode) != 0 ? 0 : 1;
    case SDL_TEXTINPUT:
    case SDL_TEXTEDITING:
      return 0;
#if SDL_VERSION_ATLEAST(2, 0, 22)
    case SDL_TEXTEDITING_EXT:
      // Its text is the receiver's to free, and there will be none.
      SDL_free(event->editExt.text);
      event->editExt.text = nullptr;
      return 0;
#endif
    default:
      return 1;
  }
}

int SwapInputFilter::dropFollowUps(void* data, SDL_Event* event) {
  auto& self = *static_cast<SwapInputFilter*>(data);
  {
    const std::lock_guard<std::mutex> guard(self.lock_);
    switch (event->type) {
      case SDL_MOUSEBUTTONDOWN:
        if (event->button.which == SDL_TOUCH_MOUSEID) break;
        // The second click of a double click begun before the swap continues that gesture,
        // however fast the swap was: it goes with its drags and release. A first click ends
        // the rule.
        if (self.dropRepeatedClicks_ && event->button.clicks > 1) {
          self.droppedButtons_ |= buttonBit(event->button.button);
          return 0;
        }
        self.dropRepeatedClicks_ = false;
        // A new press of a button whose release went unseen (it was let go elsewhere) counts.
        self.droppedButtons_ &= ~buttonBit(event->button.button);
        break;
      case SDL_MOUSEBUTTONUP:
        if (self.droppedButtons_ & buttonBit(event->button.button)) {
          self.droppedButtons_ &= ~buttonBit(event->button.button);
          return 0;
        }
        break;
      case SDL_MOUSEMOTION:
        if (event->motion.state & self.droppedButtons_) return 0;
        break;
      case SDL_KEYDOWN:
        if (self.droppedKeys_.count(event->key.keysym.scancode) != 0) {
          if (event->key.repeat != 0) return 0;  // the dropped key, still held
          self.droppedKeys_.erase(event->key.keysym.scancode);
        }
        break;
      case SDL_KEYUP:
        if (self.droppedKeys_.erase(event->key.keysym.scancode) != 0) return 0;
        break;
      default: break;
    }
  }
  return self.previousFilter_ != nullptr ? self.previousFilter_(self.previousData_, event) : 1;
}
