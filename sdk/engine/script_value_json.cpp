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

// The longest text the engine makes: JSON longer than this is never written.
constexpr double kLongestText = 2147483647.0;

// Whether `name` is an index of an array of `length` elements in its one canonical spelling.
bool isIndexName(JSStringRef name, double length) {
  const size_t size = JSStringGetLength(name);
  if (size == 0 || size > 10) return false;
  const JSChar* chars = JSStringGetCharactersPtr(name);
  if (size > 1 && chars[0] == '0') return false;
  double index = 0;
  for (size_t i = 0; i < size; ++i) {
    if (chars[i] < '0' || chars[i] > '9') return false;
    index = index * 10 + (chars[i] - '0');
  }
  return index < length && index < 4294967295.0;
}

// One array or object on the way down from the value. Only the members the value holds are
// visited, never the holes of an array: a sparse array of 2^32 - 1 elements costs what it holds.
class Level {
 public:
  Level(JSContextRef context, JSObjectRef object) : context_(context), object_(object) {
    // Kept from the collector: a getter further down may drop the last other reference.
    JSValueProtect(context_, object_);
    names_ = JSObjectCopyPropertyNames(context_, object_);
    const size_t count = JSPropertyNameArrayGetCount(names_);
    if (JSValueIsArray(context_, object_)) {
      const double length = JSValueToNumber(context_, getProperty(context_, object_, "length"), nullptr);
      length_ = std::isfinite(length) && length > 0 ? std::min(length, 4294967295.0) : 0;
      // JSON writes an array's elements alone, a hole as null.
      for (size_t i = 0; i < count; ++i) {
        if (isIndexName(JSPropertyNameArrayGetNameAtIndex(names_, i), length_)) members_.push_back(i);
      }
    } else {
      members_.resize(count);
      for (size_t i = 0; i < count; ++i) members_[i] = i;
    }
  }
  ~Level() {
    if (names_ != nullptr) JSPropertyNameArrayRelease(names_);
    if (object_ != nullptr) JSValueUnprotect(context_, object_);
  }
  Level(Level&& other) noexcept
      : context_(other.context_), object_(std::exchange(other.object_, nullptr)),
        names_(std::exchange(other.names_, nullptr)), members_(std::move(other.members_)), length_(other.length_),
        next_(other.next_) {}
  Level(const Level&) = delete;
  Level& operator=(const Level&) = delete;
  Level& operator=(Level&&) = delete;

  JSObjectRef object() const { return object_; }
  // An array's element count, holes included; 0 for an object.
  double arrayLength() const { return length_; }
  bool done() const { return next_ >= members_.size(); }
  // The next member's value; null when reading it threw (JSON's conversion will say so).
  JSValueRef next() {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names_, members_[next_++]);
    JSValueRef exception = nullptr;
    JSValueRef value = JSObjectGetProperty(context_, object_, name, &exception);
    return exception != nullptr ? nullptr : value;
  }

 private:
  JSContextRef context_;
  JSObjectRef object_;
  JSPropertyNameArrayRef names_ = nullptr;
  std::vector<size_t> members_;  // indexes into names_ of the members JSON writes
  double length_ = 0;
  size_t next_ = 0;
};

enum class Measure { fits, tooDeep, tooLong };

// Whether the value's arrays and objects nest no deeper than `limit`, walked without recursion,
// and whether its arrays leave the JSON text within what the engine can make (each element, a hole
// too, takes at least a character and a comma). A cycle is left to JSON's own conversion, which
// refuses it.
Measure measure(JSContextRef context, JSValueRef value, int limit) {
  JSObjectRef root = container(context, value);
  if (root == nullptr) return Measure::fits;
  std::vector<Level> path;
  path.reserve(static_cast<size_t>(limit) + 1);
  path.emplace_back(context, root);
  double leastText = 2 * path.back().arrayLength();
  if (leastText > kLongestText) return Measure::tooLong;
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
    if (path.size() >= static_cast<size_t>(limit)) return Measure::tooDeep;
    path.emplace_back(context, child);
    leastText += 2 * path.back().arrayLength();
    if (leastText > kLongestText) return Measure::tooLong;
  }
  return Measure::fits;
}

}  // namespace

JsonArgument jsonOfText(std::string_view text) {
  ScriptJson parsed = parseScriptJson(text);
  if (parsed.tooDeep) return {std::nullopt, tooDeepText()};
  return {std::move(parsed.value), std::nullopt};
}

JsonArgument jsonOfScriptValue(JSContextRef context, JSValueRef value) {
  if (value == nullptr || JSValueIsUndefined(context, value)) return {};
  switch (measure(context, value, kMaxScriptJsonDepth)) {
    case Measure::fits: break;
    case Measure::tooDeep: return {std::nullopt, tooDeepText()};
    case Measure::tooLong: return {std::nullopt, kNotJson + " (its arrays hold more elements than a text can)"};
  }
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
