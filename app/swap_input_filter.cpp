#include "swap_input_filter.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cstdlib>

namespace {

std::uint32_t buttonBit(std::uint8_t button) { return SDL_BUTTON(button); }

// A whole number from an SDL hint, or `otherwise` when it is unset or not one.
long hintNumber(const char* name, long otherwise) {
  const char* text = SDL_GetHint(name);
  if (text == nullptr || *text == '\0') return otherwise;
  char* end = nullptr;
  const long value = std::strtol(text, &end, 10);
  return end != text && *end == '\0' && value >= 0 ? value : otherwise;
}

#if defined(SDL_VIDEO_DRIVER_X11)
// SDL's number for an X pointer button, 0 for the wheel's and other non-buttons.
std::uint8_t sdlButtonOf(unsigned int xButton) {
  if (xButton >= 1 && xButton <= 3) return static_cast<std::uint8_t>(xButton);
  if (xButton >= 8 && xButton < 8 + 32 - SDL_BUTTON_X1) return static_cast<std::uint8_t>(xButton - (8 - SDL_BUTTON_X1));
  return 0;
}
#endif

}  // namespace

SwapInputFilter::SwapInputFilter() {
  // SDL's own double-click time and distance (its hints, or its defaults of 500 ms and 32 px).
  doubleClickMs_ = static_cast<std::uint32_t>(hintNumber(SDL_HINT_MOUSE_DOUBLE_CLICK_TIME, 500));
  doubleClickRadius_ = static_cast<int>(hintNumber(SDL_HINT_MOUSE_DOUBLE_CLICK_RADIUS, 32));
  SDL_GetEventFilter(&previousFilter_, &previousData_);
  // The window system's events carry a press's own time; read here, then not queued unless
  // someone else asked for them.
  takesSystemEvents_ = SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) != SDL_ENABLE;
  if (takesSystemEvents_) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
  SDL_SetEventFilter(&SwapInputFilter::dropFollowUps, this);
}

SwapInputFilter::~SwapInputFilter() {
  SDL_SetEventFilter(previousFilter_, previousData_);
  if (takesSystemEvents_) SDL_EventState(SDL_SYSWMEVENT, SDL_DISABLE);
}

void SwapInputFilter::dropPendingInput() {
  // Whatever reached the display until now, in order, is in SDL's queue after this.
  SDL_PumpEvents();
  SDL_FilterEvents(&SwapInputFilter::dropMadeBefore, this);
  const std::lock_guard<std::mutex> guard(lock_);
  // The earlier world took these presses; their releases are not the new world's.
  droppedButtons_ |= heldButtons_;
  heldButtons_ = 0;
  sequenceBeforeSwap_ = lastPress_.has_value();
}

int SwapInputFilter::dropMadeBefore(void* data, SDL_Event* event) {
  auto& self = *static_cast<SwapInputFilter*>(data);
  const std::lock_guard<std::mutex> guard(self.lock_);
  switch (event->type) {
    case SDL_MOUSEBUTTONDOWN:
      if (event->button.which == SDL_TOUCH_MOUSEID) return 1;
      self.droppedButtons_ |= buttonBit(event->button.button);
      self.heldButtons_ &= ~buttonBit(event->button.button);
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

bool SwapInputFilter::continuesSequence(const Press& press, const SDL_Event& event) const {
  if (!press.serverTime || !lastPress_ || !lastPress_->serverTime) return event.button.clicks > 1;
  if (lastPress_->button != press.button) return false;
  if (std::abs(press.x - lastPress_->x) > doubleClickRadius_ || std::abs(press.y - lastPress_->y) > doubleClickRadius_) {
    return false;
  }
  return press.time - lastPress_->time <= doubleClickMs_;  // the server's clock wraps
}

int SwapInputFilter::dropFollowUps(void* data, SDL_Event* event) {
  auto& self = *static_cast<SwapInputFilter*>(data);
  {
    const std::lock_guard<std::mutex> guard(self.lock_);
    switch (event->type) {
      case SDL_SYSWMEVENT: {
#if defined(SDL_VIDEO_DRIVER_X11)
        // SDL reads the press it stands for right after this.
        const SDL_SysWMmsg* message = event->syswm.msg;
        if (message != nullptr && message->subsystem == SDL_SYSWM_X11 && message->msg.x11.event.type == ButtonPress) {
          const XButtonEvent& press = message->msg.x11.event.xbutton;
          if (const std::uint8_t button = sdlButtonOf(press.button); button != 0) {
            self.windowSystemPress_ = Press{button, 0, 0, static_cast<std::uint32_t>(press.time), true};
          }
        }
#endif
        if (self.takesSystemEvents_) return 0;
        break;
      }
      case SDL_MOUSEBUTTONDOWN: {
        if (event->button.which == SDL_TOUCH_MOUSEID) break;
        Press press{event->button.button, event->button.x, event->button.y, event->button.timestamp, false};
        if (self.windowSystemPress_ && self.windowSystemPress_->button == press.button) {
          press.time = self.windowSystemPress_->time;
          press.serverTime = true;
        }
        self.windowSystemPress_.reset();
        const bool continues = self.continuesSequence(press, *event);
        self.lastPress_ = press;
        // A press that goes on with a click sequence begun before the swap goes with its drags
        // and release, and so do the presses that go on with it.
        if (self.sequenceBeforeSwap_ && continues) {
          self.droppedButtons_ |= buttonBit(press.button);
          return 0;
        }
        self.sequenceBeforeSwap_ = false;
        // A new press of a button whose release went unseen (it was let go elsewhere) counts.
        self.droppedButtons_ &= ~buttonBit(press.button);
        self.heldButtons_ |= buttonBit(press.button);
        break;
      }
      case SDL_MOUSEBUTTONUP:
        if (event->button.which == SDL_TOUCH_MOUSEID) break;
        if (self.droppedButtons_ & buttonBit(event->button.button)) {
          self.droppedButtons_ &= ~buttonBit(event->button.button);
          return 0;
        }
        self.heldButtons_ &= ~buttonBit(event->button.button);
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
