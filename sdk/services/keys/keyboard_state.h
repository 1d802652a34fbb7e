#pragma once
// The keys held down now, by SDL scancode, for the process. Fed by a monitor on the window's key
// events; scripts ask by key name through `_creatorUtils.inputKey`. Modifier keys count as held
// while they are down, and every key is released when the window loses focus (the window sends
// the key-ups itself). Safe from any thread.

#include "platform/view/event_dispatcher.h"

#include <cstdint>
#include <mutex>
#include <set>
#include <string_view>

namespace vantrel {

class KeyboardState {
 public:
  static KeyboardState& shared();

  // Watches key-down and key-up events of a window's dispatcher; events go on unchanged.
  // Main thread; the application installs it once. The monitor's id in that dispatcher.
  platform::view::EventDispatcher::MonitorId installMonitor(platform::view::EventDispatcher& events);

  // False for a name that is not one of the 62 key names.
  bool isPressed(std::string_view name) const;
  // Holds or lets go of a known key; unknown names do nothing. For self-tests.
  void debugSet(std::string_view name, bool down);
  void clear();

  void keyDown(uint16_t scancode);
  void keyUp(uint16_t scancode);

 private:
  mutable std::mutex lock_;
  std::set<uint16_t> pressed_;
};

}  // namespace vantrel
