#pragma once
// The six timer globals of a world: setTimeout, setInterval, setLoop, clearTimeout,
// clearInterval and clearLoop. The three clears are one operation across all three kinds.

#include <JavaScriptCore/JavaScript.h>

#include <memory>

namespace vantrel {

class TimerManager;

// Installs the timer functions on the global object of `context`'s world. The functions keep the
// manager weakly: once it is gone they do nothing and return undefined.
void installTimers(const std::shared_ptr<TimerManager>& timerManager, JSContextRef context);

}  // namespace vantrel
