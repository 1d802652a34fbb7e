#include "engine/exception_handler.h"

#include "engine/script_value.h"
#include "platform/print_line.h"

#include <cmath>
#include <cstdlib>
#include <optional>
#include <string>

namespace vantrel {
namespace {

// A property of the error, with any exception of the read swallowed: this runs while an error is
// being reported, where a second report would only hide the first.
JSValueRef quietProperty(JSContextRef context, JSObjectRef object, const char* name) {
  JSStringRef key = JSStringCreateWithUTF8CString(name);
  JSValueRef exception = nullptr;
  JSValueRef value = JSObjectGetProperty(context, object, key, &exception);
  JSStringRelease(key);
  return exception == nullptr ? value : nullptr;
}

int positiveInt(JSContextRef context, JSValueRef value) {
  if (value == nullptr || !JSValueIsNumber(context, value)) return 0;
  const double number = JSValueToNumber(context, value, nullptr);
  if (!std::isfinite(number) || number < 1 || number > 1e9) return 0;
  return static_cast<int>(number);
}

bool isError(JSContextRef context, JSValueRef value) {
  JSObjectRef global = JSContextGetGlobalObject(context);
  JSValueRef constructor = quietProperty(context, global, "Error");
  if (constructor == nullptr || !JSValueIsObject(context, constructor)) return false;
  JSObjectRef errorConstructor = JSValueToObject(context, constructor, nullptr);
  if (errorConstructor == nullptr) return false;
  JSValueRef exception = nullptr;
  const bool instance = JSValueIsInstanceOfConstructor(context, value, errorConstructor, &exception);
  return exception == nullptr && instance;
}

}  // namespace

std::optional<ScriptLocation> exceptionLocation(JSContextRef context, JSValueRef exception) {
  if (context == nullptr || exception == nullptr || !JSValueIsObject(context, exception)) return std::nullopt;
  // The engine writes line, column and sourceURL on the Error objects it raises or builds.
  if (!isError(context, exception)) return std::nullopt;
  JSObjectRef error = JSValueToObject(context, exception, nullptr);
  if (error == nullptr) return std::nullopt;
  ScriptLocation location;
  location.line = positiveInt(context, quietProperty(context, error, "line"));
  if (location.line == 0) return std::nullopt;
  location.column = positiveInt(context, quietProperty(context, error, "column"));
  JSValueRef source = quietProperty(context, error, "sourceURL");
  if (source != nullptr && JSValueIsString(context, source)) {
    JSStringRef text = JSValueToStringCopy(context, source, nullptr);
    if (text != nullptr) location.source = ScriptString::adopt(text).utf8();
  }
  return location;
}

std::string describeLocation(const ScriptLocation& location) {
  if (location.source.empty()) return "line " + std::to_string(location.line);
  std::string text = location.source + ":" + std::to_string(location.line);
  if (location.column > 0) text += ":" + std::to_string(location.column);
  return text;
}

std::string locationLine(const ScriptLocation& location) { return "    at " + describeLocation(location); }

void defaultExeptionHandler(JSContextRef context, JSValueRef exception) {
  std::string fatal;
  std::optional<ScriptLocation> location;
  if (exception == nullptr || context == nullptr) {
    fatal = "Unknown JavaScript error";
  } else {
    // The exception's own text; a conversion that throws again is not reported (we are already
    // stopping), so ask the engine directly.
    JSStringRef string = JSValueToStringCopy(context, exception, nullptr);
    std::optional<std::string> text;
    if (string != nullptr) text = ScriptString::adopt(string).utf8();
    location = exceptionLocation(context, exception);
    platform::printLine("JavaScript error: " + text.value_or(""));
    if (location) platform::printLine(locationLine(*location));
    fatal = "JavaScript error: " + text.value_or("Unknown error");
  }
  platform::printErrorLine(fatal);
  if (location) platform::printErrorLine(locationLine(*location));
  // Leaves through exit() so that pending data is flushed by the exit handlers.
  std::exit(EXIT_FAILURE);
}

}  // namespace vantrel
