/*
 * Tracks the keys held down as a mutex-guarded set of scancodes in one instance that is never
 * destroyed. The monitor installed on a dispatcher feeds keyDown and keyUp. isPressed and debugSet
 * first turn names into scancodes through scancodeForKeyName.
 */
#include "services/keys/keyboard_state.h"

#include "services/keys/key_codes.h"

namespace vantrel {

KeyboardState& KeyboardState::shared() {
  static KeyboardState* const instance = new KeyboardState;  // never destroyed: any thread may ask late
  return *instance;
}

platform::view::EventDispatcher::MonitorId KeyboardState::installMonitor(platform::view::EventDispatcher& events) {
  using platform::view::Event;
  using platform::view::EventType;
  return events.addMonitor(platform::view::kMaskKeyDown | platform::view::kMaskKeyUp, [this](const Event& event) {
    // A scancode outside 0 to 65535 cannot be held as uint16_t, so it is dropped rather than cut
    // short (65536 would become 0).
    if (event.scancode < 0 || event.scancode > UINT16_MAX) return;
    const auto scancode = static_cast<uint16_t>(event.scancode);
    if (event.type == EventType::KeyDown) keyDown(scancode);
    if (event.type == EventType::KeyUp) keyUp(scancode);
  });
}

bool KeyboardState::isPressed(std::string_view name) const {
  const std::optional<uint16_t> code = scancodeForKeyName(name);
  // An unknown name answers false without taking the lock.
  if (!code) return false;
  std::lock_guard guard(lock_);
  return pressed_.count(*code) != 0;
}

void KeyboardState::debugSet(std::string_view name, bool down) {
  const std::optional<uint16_t> code = scancodeForKeyName(name);
  if (!code) return;
  down ? keyDown(*code) : keyUp(*code);
}

void KeyboardState::clear() {
  std::lock_guard guard(lock_);
  pressed_.clear();
}

void KeyboardState::keyDown(uint16_t scancode) {
  std::lock_guard guard(lock_);
  // A set: a repeated key-down leaves one entry, and one key-up releases it.
  pressed_.insert(scancode);
}

void KeyboardState::keyUp(uint16_t scancode) {
  std::lock_guard guard(lock_);
  pressed_.erase(scancode);
}

}  // namespace vantrel
