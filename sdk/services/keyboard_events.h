#pragma once
// Keyboard-event callbacks, one per world, and the soft keyboard height. No soft keyboard exists
// on this platform: the height stays 0 and no event is ever delivered.

#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <vector>

namespace vantrel {

class KeyboardEvents {
 public:
  void registerCallback(JSContextRef context, JSValueRef callback);
  void removeCallbacks(JSContextRef context);
  float height() const { return height_; }
  size_t callbackCount() const { return callbacks_.size(); }

 private:
  std::vector<ProtectedValue> callbacks_;
  float height_ = 0;
};

}  // namespace vantrel
