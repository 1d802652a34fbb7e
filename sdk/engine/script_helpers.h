#pragma once
// Helpers on script values that the bridges share.

#include <JavaScriptCore/JavaScript.h>

#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace vantrel {

struct ScriptLocation;

// Calls `function` with one argument, `new Error(message)` built from the world's own `Error`
// (the plain message text when that yields no object). The result is ignored. With a location
// (where the failure happened in another script), the error carries it as its "sourceURL",
// "line" and "column".
void call_reject(JSContextRef context, JSValueRef function, std::string_view message,
                 const ScriptLocation* location = nullptr);

// Calls elements 0 to length - 1 of a script array of functions, in order, each with the same
// arguments; `length` is read as a 32-bit integer, and 0 or less calls nothing.
void call_list(JSContextRef context, JSValueRef array, std::span<const JSValueRef> arguments);

// The value itself when it is a script array whose length is not 0; otherwise null.
JSObjectRef getIfNotEmpty(JSContextRef context, JSValueRef value);

// A list of numbers as 32-bit floats, in order. Absent when the value is not a list or when any
// element is not a number (or a Boolean, which counts as 1 or 0).
std::optional<std::vector<float>> toFloats(JSContextRef context, JSValueRef value);

}  // namespace vantrel
