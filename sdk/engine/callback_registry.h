#pragma once
// Native functions that the host exposes to scripts at dotted paths ("_creatorUtils.systemInfo").
// A function object made in a world carries only its path; each call looks the path up, so a
// later registration of the same path takes effect in every world at once.

#include <JavaScriptCore/JavaScript.h>

#include <nlohmann/json.hpp>

#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <variant>

namespace vantrel {

// What a native function hands back: nothing (the script sees null), a script value (as it is),
// or a plain value (texts, numbers, Booleans, lists, maps; a value that cannot cross becomes
// undefined).
using NativeResult = std::variant<std::monostate, JSValueRef, nlohmann::json>;
using NativeFunction = std::function<NativeResult(JSContextRef context, std::span<const JSValueRef> arguments)>;

class CallbackRegistry {
 public:
  static CallbackRegistry& shared();

  // Stores `callback` under `path`, replacing an earlier one for every world.
  void set(const std::string& path, NativeFunction callback);
  // A copy of the callback at `path`, or an empty function.
  NativeFunction find(const std::string& path) const;

  // A new function object of the registry's class that calls whatever is stored at `path`.
  JSObjectRef makeFunction(JSContextRef context, std::string_view path) const;

  // Installs a native function into a world: stores it, walks the path from the global object
  // (creating plain objects for missing or undefined segments, using existing values as they
  // are) and sets a function object as the last segment. Empty segments are dropped; a path
  // without any segment is refused (returns false, nothing stored).
  bool install(JSContextRef context, std::string_view path, NativeFunction callback);

  JSClassRef callbackClass() const { return callbackClass_; }

 private:
  CallbackRegistry();
  std::unordered_map<std::string, NativeFunction> callbacks_;
  JSClassRef callbackClass_ = nullptr;
};

// The call-as-function hook of the registry's class.
JSValueRef nativeCallback(JSContextRef context, JSObjectRef function, JSObjectRef thisObject,
                          size_t argumentCount, const JSValueRef arguments[], JSValueRef* exception);

}  // namespace vantrel
