/*
 * Exposes native C++ functions to scripts under dotted paths. install() normalises the path and
 * stores the callback in the shared registry under the full path. It then walks or builds objects
 * from the global object and sets a function object that holds only a heap copy of that path,
 * freed by its finalizer. On each call nativeCallback looks the path up, passes the non-null
 * arguments on and turns the result into a script value.
 */
#include "engine/callback_registry.h"

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/print_line.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <vector>

namespace vantrel {
namespace {

// Frees the malloc'd path copy that makeFunction gave the object, once the object is finalized.
void finalizePath(JSObjectRef object) { std::free(JSObjectGetPrivate(object)); }

std::vector<std::string> segmentsOf(std::string_view path) {
  std::vector<std::string> segments;
  size_t start = 0;
  // The `<=` lets the text after the last dot be read, and empty segments are skipped: "a..b."
  // yields "a" and "b".
  while (start <= path.size()) {
    size_t dot = path.find('.', start);
    if (dot == std::string_view::npos) dot = path.size();
    if (dot > start) segments.emplace_back(path.substr(start, dot - start));
    start = dot + 1;
  }
  return segments;
}

std::string joined(const std::vector<std::string>& segments) {
  std::string path;
  for (const std::string& segment : segments) {
    // Segments are joined with single dots, so "a..b." is stored as "a.b".
    if (!path.empty()) path.push_back('.');
    path += segment;
  }
  return path;
}

}  // namespace

CallbackRegistry::CallbackRegistry() {
  callbackClass_ = makeCallableClass(nullptr, nativeCallback, finalizePath);
  // Without this class no native function object can be made, so the process exits.
  if (callbackClass_ == nullptr) {
    platform::printErrorLine("Vantrel: cannot create the native function class");
    std::exit(EXIT_FAILURE);
  }
}

CallbackRegistry& CallbackRegistry::shared() {
  // Lives for the whole process; never destroyed, so no script call can outlive it.
  static auto* registry = new CallbackRegistry();
  return *registry;
}

void CallbackRegistry::set(const std::string& path, NativeFunction callback) {
  callbacks_[path] = std::move(callback);
}

NativeFunction CallbackRegistry::find(const std::string& path) const {
  auto found = callbacks_.find(path);
  return found != callbacks_.end() ? found->second : NativeFunction();
}

JSObjectRef CallbackRegistry::makeFunction(JSContextRef context, std::string_view path) const {
  // The copy is NUL-terminated so that the call hook can read it as a C string. The function
  // object owns it until finalization.
  auto* copy = static_cast<char*>(std::malloc(path.size() + 1));
  std::memcpy(copy, path.data(), path.size());
  copy[path.size()] = '\0';
  JSObjectRef function = JSObjectMake(context, callbackClass_, copy);
  inheritFunctionPrototype(context, function);
  return function;
}

bool CallbackRegistry::install(JSContextRef context, std::string_view path, NativeFunction callback) {
  const std::vector<std::string> segments = segmentsOf(path);
  if (segments.empty()) {
    platform::printLine("Vantrel: native function path \"" + std::string(path) + "\" names no function");
    return false;
  }
  const std::string fullPath = joined(segments);
  JSObjectRef parent = globalObject(context);
  // Walks every segment but the last. Each must already hold an object or be undefined.
  for (size_t i = 0; i + 1 < segments.size(); ++i) {
    JSValueRef value = getProperty(context, parent, segments[i]);
    JSObjectRef next = asObject(context, value);
    if (next == nullptr) {
      if (!JSValueIsUndefined(context, value)) {
        // A number or text already stands there: nothing can hang below it.
        platform::printLine("Vantrel: native function path \"" + fullPath + "\" is blocked at \"" +
                            segments[i] + "\"");
        return false;
      }
      // A missing segment gets a plain empty object. In a fresh world, installing "a.b.c" creates
      // a and a.b, then sets c.
      next = JSObjectMake(context, nullptr, nullptr);
      setProperty(context, parent, segments[i], next);
    }
    parent = next;
  }
  set(fullPath, std::move(callback));
  // The callback is stored before the function object exists, so a call through it finds the
  // callback.
  setProperty(context, parent, segments.back(), makeFunction(context, fullPath));
  return true;
}

JSValueRef nativeCallback(JSContextRef context, JSObjectRef function, JSObjectRef /*thisObject*/,
                          size_t argumentCount, const JSValueRef arguments[], JSValueRef* /*exception*/) {
  // Without a context no script value can be made, so the hook returns a null reference.
  if (context == nullptr) return nullptr;
  const char* path = static_cast<const char*>(JSObjectGetPrivate(function));
  // A world that has ended reaches nothing.
  if (path == nullptr || isWorldReleased(context)) return JSValueMakeUndefined(context);
  // A copy, so that a callback may replace its own registration while it runs.
  NativeFunction callback = CallbackRegistry::shared().find(path);
  if (!callback) {
    platform::printLine(std::string("Callback ") + path + " not found");
    return JSValueMakeUndefined(context);
  }
  std::vector<JSValueRef> list;
  list.reserve(argumentCount);
  for (size_t i = 0; i < argumentCount; ++i) {
    // Null arguments are dropped, so the arguments after one shift down by one index.
    if (arguments[i] != nullptr) list.push_back(arguments[i]);
  }
  NativeResult result;
  try {
    result = callback(context, list);
  } catch (const std::exception& error) {
    // C++ exceptions must not unwind through the script engine.
    platform::printLine(std::string("Callback ") + path + " failed: " + error.what());
    return JSValueMakeUndefined(context);
  }
  // A native function never throws into the script: the exception slot stays untouched.
  if (std::holds_alternative<std::monostate>(result)) return JSValueMakeNull(context);
  if (auto* value = std::get_if<JSValueRef>(&result)) {
    // A null script value from the callback becomes undefined.
    return *value != nullptr ? *value : JSValueMakeUndefined(context);
  }
  // Plain values are converted through makeJson.
  return makeJson(context, std::get<nlohmann::json>(result));
}

}  // namespace vantrel
