#include "engine/script_value_json.h"

#include "engine/json_text.h"
#include "engine/script_value.h"
#include "platform/print_line.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

namespace vantrel {
namespace {

const std::string kNotJson = "cannot be written as JSON";

std::string tooDeepText() { return "nested deeper than " + std::to_string(kMaxScriptJsonDepth) + " levels"; }

// A value JSON writes member by member: an array or a plain object, not a function and not one
// that writes itself (toJSON). Null for every other value.
JSObjectRef container(JSContextRef context, JSValueRef value) {
  if (value == nullptr || !JSValueIsObject(context, value)) return nullptr;
  JSObjectRef object = JSValueToObject(context, value, nullptr);
  if (object == nullptr || JSObjectIsFunction(context, object)) return nullptr;
  ScriptString key("toJSON");
  JSValueRef exception = nullptr;
  JSValueRef toJson = JSObjectGetProperty(context, object, key.get(), &exception);
  if (exception != nullptr || isFunction(context, toJson)) return nullptr;
  return object;
}

// One array or object on the way down from the value.
class Level {
 public:
  Level(JSContextRef context, JSObjectRef object) : context_(context), object_(object) {
    // Kept from the collector: a getter further down may drop the last other reference.
    JSValueProtect(context_, object_);
    if (JSValueIsArray(context_, object_)) {
      array_ = true;
      const double length = JSValueToNumber(context_, getProperty(context_, object_, "length"), nullptr);
      count_ = std::isfinite(length) && length > 0 ? static_cast<size_t>(std::min(length, 4294967295.0)) : 0;
    } else {
      names_ = JSObjectCopyPropertyNames(context_, object_);
      count_ = JSPropertyNameArrayGetCount(names_);
    }
  }
  ~Level() {
    if (names_ != nullptr) JSPropertyNameArrayRelease(names_);
    if (object_ != nullptr) JSValueUnprotect(context_, object_);
  }
  Level(Level&& other) noexcept
      : context_(other.context_), object_(std::exchange(other.object_, nullptr)),
        names_(std::exchange(other.names_, nullptr)), array_(other.array_), count_(other.count_), next_(other.next_) {}
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
  Level& operator=(Level&&) = delete;

  JSObjectRef object() const { return object_; }
  bool done() const { return next_ >= count_; }
  // The next member's value; null when reading it threw (JSON's conversion will say so).
  JSValueRef next() {
    const size_t index = next_++;
    JSValueRef exception = nullptr;
    JSValueRef value = array_ ? JSObjectGetPropertyAtIndex(context_, object_, static_cast<unsigned>(index), &exception)
                              : JSObjectGetProperty(context_, object_, JSPropertyNameArrayGetNameAtIndex(names_, index),
                                                    &exception);
    return exception != nullptr ? nullptr : value;
  }

 private:
  JSContextRef context_;
  JSObjectRef object_;
  JSPropertyNameArrayRef names_ = nullptr;
  bool array_ = false;
  size_t count_ = 0;
  size_t next_ = 0;
};

// Whether the value's arrays and objects nest no deeper than `limit`, walked without recursion.
// A cycle is left to JSON's own conversion, which refuses it.
bool nestsWithin(JSContextRef context, JSValueRef value, int limit) {
  JSObjectRef root = container(context, value);
  if (root == nullptr) return true;
  std::vector<Level> path;
  path.reserve(static_cast<size_t>(limit) + 1);
  path.emplace_back(context, root);
  while (!path.empty()) {
    if (path.back().done()) {
      path.pop_back();
      continue;
    }
    JSObjectRef child = container(context, path.back().next());
    if (child == nullptr) continue;
    bool cycle = false;
    for (const Level& level : path) cycle = cycle || level.object() == child;
    if (cycle) continue;
    if (path.size() >= static_cast<size_t>(limit)) return false;
    path.emplace_back(context, child);
  }
  return true;
}

}  // namespace

JsonArgument jsonOfText(std::string_view text) {
  ScriptJson parsed = parseScriptJson(text);
  if (parsed.tooDeep) return {std::nullopt, tooDeepText()};
  return {std::move(parsed.value), std::nullopt};
}

JsonArgument jsonOfScriptValue(JSContextRef context, JSValueRef value) {
  if (value == nullptr || JSValueIsUndefined(context, value)) return {};
  if (!nestsWithin(context, value, kMaxScriptJsonDepth)) return {std::nullopt, tooDeepText()};
  JSValueRef exception = nullptr;
  JSStringRef text = JSValueCreateJSONString(context, value, 0, &exception);
  if (text == nullptr || exception != nullptr) {
    if (text != nullptr) JSStringRelease(text);
    // The engine's reason (a cycle, a BigInt, a getter that threw); a function or a symbol has none.
    std::string reason;
    if (exception != nullptr) {
      JSStringRef message = JSValueToStringCopy(context, exception, nullptr);
      if (message != nullptr) reason = ScriptString::adopt(message).utf8();
    }
    return {std::nullopt, reason.empty() ? kNotJson : kNotJson + " (" + reason + ")"};
  }
  const std::string utf8 = toUtf8(text);
  JSStringRelease(text);
  JsonArgument converted = jsonOfText(utf8);
  if (!converted.value && !converted.refusal) converted.refusal = kNotJson;
  return converted;
}

JsonArgument jsonArgument(JSContextRef context, JSValueRef value) {
  if (value != nullptr && JSValueIsString(context, value)) return jsonOfText(toText(context, value));
  return jsonOfScriptValue(context, value);
}

void reportRefused(const std::string& what, const std::string& refusal) {
  platform::printLine("Vantrel: " + what + " " + refusal + "; refused");
}

std::string refusedCallText(const std::string& what, const std::string& refusal) {
  return what + (refusal.starts_with(kNotJson) ? " " + kNotJson : std::string(" nested too deep"));
}

}  // namespace vantrel
