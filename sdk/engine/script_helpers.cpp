/*
 * Builds script-side calls and reads from native code: rejecting a callback with an Error, calling
 * each function held in a script array, testing for a non-empty array, and reading a numeric list
 * as floats. Property and length reads go through getProperty and toInt32, so a throwing getter is
 * reported to the world's exception handler and reads as undefined or 0 instead of stopping the
 * caller. A throwing element read is reported too; call_list then skips that element, while
 * toFloats gives up on the whole list.
 */
#include "engine/script_helpers.h"

#include "engine/exception_handler.h"
#include "engine/script_value.h"
#include "engine/script_world.h"

namespace vantrel {

void call_reject(JSContextRef context, JSValueRef function, std::string_view message,
                 const ScriptLocation* location) {
  JSValueRef text = makeText(context, message);
  JSValueRef rejection = text;
  // Error is read from the global object, so a script that replaced it gets its own constructor's
  // result; a missing or throwing global yields null here and the plain text is passed.
  JSObjectRef errorConstructor = asObject(context, getProperty(context, globalObject(context), "Error"));
  if (errorConstructor != nullptr && JSObjectIsConstructor(context, errorConstructor)) {
    JSValueRef exception = nullptr;
    JSObjectRef error = JSObjectCallAsConstructor(context, errorConstructor, 1, &text, &exception);
    // A constructor that threw or returned nothing leaves `rejection` as the bare string, and any
    // location is then dropped.
    if (error != nullptr && exception == nullptr) {
      rejection = error;
      if (location != nullptr) {
        setProperty(context, error, "sourceURL", makeText(context, location->source));
        setProperty(context, error, "line", JSValueMakeNumber(context, location->line));
        setProperty(context, error, "column", JSValueMakeNumber(context, location->column));
      }
    }
  }
  callValue(context, function, std::span<const JSValueRef>(&rejection, 1));
}

void call_list(JSContextRef context, JSValueRef array, std::span<const JSValueRef> arguments) {
  JSObjectRef list = asObject(context, array);
  if (list == nullptr) return;
  // Length is read once, so functions that grow or shrink the array during the calls do not change
  // how many indices are visited.
  const int32_t length = toInt32(context, getProperty(context, list, "length"));
  for (int32_t i = 0; i < length; ++i) {
    JSValueRef exception = nullptr;
    JSValueRef element = JSObjectGetPropertyAtIndex(context, list, static_cast<unsigned>(i), &exception);
    if (exception != nullptr) {
      reportException(context, exception);
      // Only the element whose read threw is skipped; later elements are still called.
      continue;
    }
    callValue(context, element, arguments);
  }
}

JSObjectRef getIfNotEmpty(JSContextRef context, JSValueRef value) {
  if (value == nullptr || !JSValueIsArray(context, value)) return nullptr;
  JSObjectRef array = asObject(context, value);
  // A length that throws or is not a number reads as 0 through toInt32, so such an array also
  // counts as empty.
  if (toInt32(context, getProperty(context, array, "length")) == 0) return nullptr;
  return array;
}

std::optional<std::vector<float>> toFloats(JSContextRef context, JSValueRef value) {
  // Unlike getIfNotEmpty, any object is accepted here, so array-like objects with a length convert
  // too.
  JSObjectRef list = asObject(context, value);
  if (list == nullptr) return std::nullopt;
  const int32_t length = toInt32(context, getProperty(context, list, "length"));
  std::vector<float> floats;
  // A negative length, e.g. -5 on an array-like object, reserves nothing and skips the loop,
  // giving an empty list rather than an absent one.
  floats.reserve(length > 0 ? static_cast<size_t>(length) : 0);
  for (int32_t i = 0; i < length; ++i) {
    JSValueRef exception = nullptr;
    JSValueRef element = JSObjectGetPropertyAtIndex(context, list, static_cast<unsigned>(i), &exception);
    if (exception != nullptr) {
      reportException(context, exception);
      return std::nullopt;
    }
    if (JSValueIsNumber(context, element)) {
      // Narrowing to float loses precision and range: 16777217 becomes 16777216, and values beyond
      // float range become infinity.
      floats.push_back(static_cast<float>(JSValueToNumber(context, element, nullptr)));
    } else if (JSValueIsBoolean(context, element)) {
      floats.push_back(JSValueToBoolean(context, element) ? 1.0f : 0.0f);
    } else {
      // Any other element, including digit strings and the undefined read from a hole, makes the
      // whole result absent rather than partial.
      return std::nullopt;
    }
  }
  return floats;
}

}  // namespace vantrel
