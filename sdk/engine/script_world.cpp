#include "engine/script_world.h"

#include "engine/exception_handler.h"
#include "engine/script_value.h"

#include <string>
#include <unordered_map>
#include <unordered_set>

namespace vantrel {
namespace {

JSContextGroupRef sharedGroup() {
  static JSContextGroupRef group = JSContextGroupCreate();
  return group;
}

// Handlers by world; main thread only, like every script call.
std::unordered_map<JSGlobalContextRef, ExceptionHandler>& handlers() {
  static auto* table = new std::unordered_map<JSGlobalContextRef, ExceptionHandler>();
  return *table;
}

bool reporting = false;

// Worlds the engine released. A world's address is taken out again when a new world there is
// installed; native code that still holds a released world retains it, so the address cannot be
// reused meanwhile.
std::unordered_set<JSGlobalContextRef>& releasedWorlds() {
  static auto* worlds = new std::unordered_set<JSGlobalContextRef>();
  return *worlds;
}

JSValueRef makeTypeError(JSContextRef context, std::string_view message) {
  JSObjectRef constructor = asObject(context, getProperty(context, globalObject(context), "TypeError"));
  JSValueRef text = makeText(context, message);
  if (constructor != nullptr) {
    JSObjectRef error = JSObjectCallAsConstructor(context, constructor, 1, &text, nullptr);
    if (error != nullptr) return error;
  }
  return text;
}

}  // namespace

JSGlobalContextRef newScriptContext() {
  JSGlobalContextRef context = JSGlobalContextCreateInGroup(sharedGroup(), nullptr);
  // A released world's address may be taken by a new one once nothing holds the old.
  if (context != nullptr) markWorldLive(context);
  return context;
}

void setExceptionHandler(JSContextRef context, ExceptionHandler handler) {
  if (!handler) {
    clearExceptionHandler(context);
    return;
  }
  JSGlobalContextRef world = JSContextGetGlobalContext(context);
  auto [entry, added] = handlers().try_emplace(world);
  // A world with a handler is kept alive until the handler is cleared, so its address can never
  // be taken by a new world that would then inherit the handler.
  if (added) JSGlobalContextRetain(world);
  entry->second = std::move(handler);
}

void clearExceptionHandler(JSContextRef context) {
  JSGlobalContextRef world = JSContextGetGlobalContext(context);
  if (handlers().erase(world) > 0) JSGlobalContextRelease(world);
}

void markWorldLive(JSContextRef context) { releasedWorlds().erase(JSContextGetGlobalContext(context)); }

void markWorldReleased(JSContextRef context) { releasedWorlds().insert(JSContextGetGlobalContext(context)); }

bool isWorldReleased(JSContextRef context) {
  return context != nullptr && releasedWorlds().count(JSContextGetGlobalContext(context)) > 0;
}

void reportException(JSContextRef context, JSValueRef exception) {
  if (reporting) {
    defaultExeptionHandler(context, exception);
    return;
  }
  auto found = handlers().find(JSContextGetGlobalContext(context));
  if (found == handlers().end()) {
    defaultExeptionHandler(context, exception);
    return;
  }
  // A copy: the handler may replace itself while it runs.
  ExceptionHandler handler = found->second;
  struct Reporting {
    Reporting() { reporting = true; }
    ~Reporting() { reporting = false; }
  } guard;
  handler(context, exception);
}

JSValueRef evaluateScript(JSContextRef context, std::string_view code, std::string_view sourceUrl) {
  ScriptString script(code);
  std::optional<ScriptString> url;
  if (!sourceUrl.empty()) url.emplace(sourceUrl);
  JSValueRef exception = nullptr;
  JSValueRef result =
      JSEvaluateScript(context, script.get(), nullptr, url ? url->get() : nullptr, 1, &exception);
  if (exception != nullptr) {
    reportException(context, exception);
    return nullptr;
  }
  return result;
}

JSValueRef callFunction(JSContextRef context, JSObjectRef function, JSObjectRef thisObject,
                        std::span<const JSValueRef> arguments) {
  if (isWorldReleased(context)) return nullptr;
  JSValueRef exception = nullptr;
  JSValueRef result = JSObjectCallAsFunction(context, function, thisObject, arguments.size(),
                                             arguments.data(), &exception);
  if (exception != nullptr) {
    reportException(context, exception);
    return nullptr;
  }
  return result;
}

JSValueRef callValue(JSContextRef context, JSValueRef callee, std::span<const JSValueRef> arguments) {
  if (isWorldReleased(context)) return nullptr;
  if (callee == nullptr || JSValueIsUndefined(context, callee)) {
    reportException(context, makeTypeError(context, "undefined is not a function"));
    return nullptr;
  }
  if (JSValueIsNull(context, callee)) {
    reportException(context, makeTypeError(context, "null is not a function"));
    return nullptr;
  }
  if (!isFunction(context, callee)) return nullptr;
  return callFunction(context, asObject(context, callee), nullptr, arguments);
}

}  // namespace vantrel
