#pragma once
// Script worlds: contexts, their exception handlers, and every entry from native code into a
// script. Nothing enters a script except through evaluateScript and callFunction/callValue, so
// that every uncaught exception reaches the world's exception handler.

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <span>
#include <string_view>

namespace vantrel {

using ExceptionHandler = std::function<void(JSContextRef context, JSValueRef exception)>;

// A new, empty script context. All contexts share one context group (one script VM).
JSGlobalContextRef newScriptContext();

// The handler that receives the uncaught exceptions of `context`'s world. Without one (or after
// clearExceptionHandler) a world uses defaultExeptionHandler. A world with a handler is retained
// until its handler is cleared: clear it when the world is dropped.
void setExceptionHandler(JSContextRef context, ExceptionHandler handler);
void clearExceptionHandler(JSContextRef context);

// A released world takes no more calls: callbacks kept by native code (a fetch that settles
// late, a plug-in answering after the world was dropped, a screen's listeners) are then dropped,
// not delivered, and callFunction and callValue answer null. Nor does it reach native code any
// more: the bridges, timer functions and registered functions answer its calls with undefined and
// do nothing. The engine marks a world live when it installs it and released when it starts to
// release it.
void markWorldLive(JSContextRef context);
void markWorldReleased(JSContextRef context);
bool isWorldReleased(JSContextRef context);

// Hands an exception to its world's handler. A handler that itself causes an exception does not
// recurse: the nested exception goes to defaultExeptionHandler.
void reportException(JSContextRef context, JSValueRef exception);

// Evaluates code as a global script; the result, or null after an exception (reported).
JSValueRef evaluateScript(JSContextRef context, std::string_view code,
                          std::string_view sourceUrl = {});

// Calls a function with `this` (may be null); the result, or null after an exception (reported)
// or in a released world (nothing runs).
JSValueRef callFunction(JSContextRef context, JSObjectRef function, JSObjectRef thisObject,
                        std::span<const JSValueRef> arguments);

// Calls a callback handed over by a script, as it was given: undefined or null raise a TypeError
// that goes to the exception handler; any other value that is not a function does nothing.
JSValueRef callValue(JSContextRef context, JSValueRef callee,
                     std::span<const JSValueRef> arguments);

}  // namespace vantrel
