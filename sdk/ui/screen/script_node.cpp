#include "ui/screen/script_node.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "ui/apply_style.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace vantrel {

std::uint64_t scriptNodeId(JSContextRef context, JSObjectRef object) {
  if (!object) return 0;
  JSValueRef value = getProperty(context, object, "_id");
  if (!value || !JSValueIsNumber(context, value)) return 0;
  const double number = JSValueToNumber(context, value, nullptr);
  // Handles are addresses: whole numbers that a double holds exactly.
  if (!std::isfinite(number) || number < 1 || number > 9007199254740992.0 || number != std::trunc(number)) return 0;
  return static_cast<std::uint64_t>(number);
}

void forEachObjectElement(JSContextRef context, JSObjectRef array, const std::function<void(JSObjectRef)>& body) {
  if (!array || !JSValueIsArray(context, array)) return;
  const std::int32_t length = std::min(toInt32(context, getProperty(context, array, "length")), kMaxChildElements);
  for (std::int32_t i = 0; i < length; ++i) {
    JSValueRef element = JSObjectGetPropertyAtIndex(context, array, static_cast<unsigned>(i), nullptr);
    if (!element || !JSValueIsObject(context, element)) continue;
    body(JSValueToObject(context, element, nullptr));
  }
}

void forEachChildObject(JSContextRef context, JSObjectRef node, const std::function<void(JSObjectRef)>& body) {
  if (!node) return;
  forEachObjectElement(context, asObject(context, getProperty(context, node, "children")), body);
}

void callListeners(JSContextRef context, JSObjectRef object, std::string_view key) {
  if (!object) return;
  JSValueRef listeners = getProperty(context, object, key);
  if (listeners && JSValueIsArray(context, listeners)) call_list(context, listeners, {});
}

void applyInitialStyle(JSContextRef context, JSObjectRef node, CUINodeRef handle) {
  JSValueRef style = getProperty(context, node, "_style");
  if (!style || !JSValueIsObject(context, style) || JSValueIsArray(context, style)) return;
  JSObjectRef object = JSValueToObject(context, style, nullptr);
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  const size_t count = JSPropertyNameArrayGetCount(names);
  for (size_t i = 0; i < count; ++i) {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
    JSValueRef value = JSObjectGetProperty(context, object, name, nullptr);
    applyStyle(kInlineStyleLayer, handle, toUtf8(name), context, value);
  }
  JSPropertyNameArrayRelease(names);
}

void applyInitialClasses(JSContextRef context, JSObjectRef node, CUINodeRef handle) {
  JSValueRef classes = getProperty(context, node, "_classes");
  if (!classes || !JSValueIsObject(context, classes)) return;
  JSObjectRef arrayClass = asObject(context, getProperty(context, globalObject(context), "Array"));
  JSObjectRef from = arrayClass ? asObject(context, getProperty(context, arrayClass, "from")) : nullptr;
  if (!from || !JSObjectIsFunction(context, from)) return;
  JSValueRef list = callFunction(context, from, arrayClass, std::span<const JSValueRef>(&classes, 1));
  if (!list || !JSValueIsArray(context, list)) return;
  JSObjectRef array = JSValueToObject(context, list, nullptr);
  const std::int32_t length = toInt32(context, getProperty(context, array, "length"));
  for (std::int32_t i = 0; i < length; ++i) {
    JSValueRef element = JSObjectGetPropertyAtIndex(context, array, static_cast<unsigned>(i), nullptr);
    std::optional<std::string> name = toTextIfConvertible(context, element);
    if (name) setNodeClass(handle, name->c_str(), true);
  }
}

float clampLayoutSize(float value) {
  constexpr float kLargest = 1e7f;
  if (!(value > 0)) return 0;  // NaN and negatives
  return value > kLargest ? kLargest : value;
}

}  // namespace vantrel
