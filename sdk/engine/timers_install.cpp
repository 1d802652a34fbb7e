/*
 * Makes the six timer globals of a world as callable objects of one shared class, each carrying a
 * TimerFunctionData with a weak reference to the TimerManager and the operation it performs. A
 * call goes through callTimerFunction, which converts the arguments, routes them to the manager
 * and returns the new id as a script number. The data belongs to its script object and is deleted
 * when that object is finalized.
 */
#include "engine/timers_install.h"

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "engine/timer_manager.h"

#include <array>
#include <cmath>
#include <string_view>

namespace vantrel {
namespace {

enum class TimerFunction { setTimeout, setInterval, setLoop, clear };

struct TimerFunctionData {
  // Weak, so a world's globals do not keep the manager alive; a call after it is gone does
  // nothing.
  std::weak_ptr<TimerManager> manager;
  TimerFunction kind;
};

JSValueRef argumentAt(JSContextRef context, size_t count, const JSValueRef arguments[], size_t i) {
  // A missing or null argument reads as undefined, so setTimeout(f) has an undefined delay.
  return i < count && arguments[i] != nullptr ? arguments[i] : JSValueMakeUndefined(context);
}

double toNumber(JSContextRef context, JSValueRef value) {
  JSValueRef exception = nullptr;
  const double number = JSValueToNumber(context, value, &exception);
  // A conversion that throws, such as a throwing valueOf, is reported and gives NaN, which
  // clampDelay reads as a delay of 0.
  if (exception != nullptr) {
    reportException(context, exception);
    return std::nan("");
  }
  return number;
}

// Errors are never passed back through the exception argument; they go to the world's exception
// handler instead.
JSValueRef callTimerFunction(JSContextRef context, JSObjectRef function, JSObjectRef /*thisObject*/,
                             size_t count, const JSValueRef arguments[], JSValueRef* /*exception*/) {
  auto* data = static_cast<TimerFunctionData*>(JSObjectGetPrivate(function));
  std::shared_ptr<TimerManager> manager = data != nullptr ? data->manager.lock() : nullptr;
  // A world that has ended sets and clears no timer.
  if (!manager || isWorldReleased(context)) return JSValueMakeUndefined(context);
  const JSValueRef first = argumentAt(context, count, arguments, 0);
  switch (data->kind) {
    case TimerFunction::setTimeout:
    case TimerFunction::setInterval: {
      // The callback is kept as it was given: calling a non-function later reports or does
      // nothing, as every script callback does.
      const double delay = toNumber(context, argumentAt(context, count, arguments, 1));
      ProtectedValue callback(context, first);
      // setTimeout(f, "10") waits 10 ms; setInterval(f) reads undefined as NaN, then 0, which
      // createTimer raises to 1 ms.
      const int64_t id = data->kind == TimerFunction::setTimeout ? manager->setTimeout(std::move(callback), delay)
                                                                  : manager->setInterval(std::move(callback), delay);
      return JSValueMakeNumber(context, static_cast<double>(id));
    }
    case TimerFunction::setLoop:
      return JSValueMakeNumber(context, static_cast<double>(manager->setLoop(ProtectedValue(context, first))));
    case TimerFunction::clear:
      // One clear serves all three kinds, since timeouts, intervals and loops share one id space.
      manager->clear(toInt32(context, first));
      return JSValueMakeUndefined(context);
  }
  return JSValueMakeUndefined(context);
}

void finalizeTimerFunction(JSObjectRef object) { delete static_cast<TimerFunctionData*>(JSObjectGetPrivate(object)); }

JSClassRef timerFunctionClass() {
  // Created once and shared by the timer functions of every world.
  static JSClassRef shared = makeCallableClass("TimerFunction", callTimerFunction, finalizeTimerFunction);
  return shared;
}

}  // namespace

void installTimers(const std::shared_ptr<TimerManager>& timerManager, JSContextRef context) {
  static constexpr std::array<std::pair<std::string_view, TimerFunction>, 6> functions{{
      {"setTimeout", TimerFunction::setTimeout},
      {"setInterval", TimerFunction::setInterval},
      {"setLoop", TimerFunction::setLoop},
      {"clearTimeout", TimerFunction::clear},
      {"clearInterval", TimerFunction::clear},
      {"clearLoop", TimerFunction::clear},
  }};
  JSObjectRef global = globalObject(context);
  JSObjectRef functionConstructor = asObject(context, getProperty(context, global, "Function"));
  // Without a Function.prototype, the functions are installed without it as their prototype.
  JSValueRef functionPrototype = functionConstructor != nullptr ? getProperty(context, functionConstructor, "prototype") : nullptr;
  for (const auto& [name, kind] : functions) {
    // Each function gets data of its own, deleted by finalizeTimerFunction.
    JSObjectRef function = JSObjectMake(context, timerFunctionClass(), new TimerFunctionData{timerManager, kind});
    // Real functions: call, apply and bind work on them.
    if (functionPrototype != nullptr) JSObjectSetPrototype(context, function, functionPrototype);
    setProperty(context, global, name, function);
  }
}

}  // namespace vantrel
