/*
 * Keeps at most one keyboard callback per world: registering first drops that world's earlier
 * callback, and removal matches callbacks by world.
 */
#include "services/keyboard_events.h"

#include <algorithm>

namespace vantrel {

void KeyboardEvents::registerCallback(JSContextRef context, JSValueRef callback) {
  removeCallbacks(context);
  callbacks_.emplace_back(context, callback);
}

void KeyboardEvents::removeCallbacks(JSContextRef context) {
  std::erase_if(callbacks_, [context](const ProtectedValue& callback) { return callback.isIn(context); });
}

}  // namespace vantrel
