/*
 * Reads script node objects with care, because any property read may run script code. Ids are
 * checked, array walks are capped, and the initial style and class appliers check a NodeWatch
 * again after every read, answering false once the node has been forgotten.
 */
#include "ui/screen/script_node.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "ui/apply_style.h"
#include "ui/screen/node_watch.h"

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

void forEachObjectElementWhile(JSContextRef context, JSObjectRef array, const std::function<bool(JSObjectRef)>& body) {
  if (!array || !JSValueIsArray(context, array)) return;
  // The length is read once and cut to kMaxChildElements; a length below 1 runs no iterations.
  const std::int32_t length = std::min(toInt32(context, getProperty(context, array, "length")), kMaxChildElements);
  for (std::int32_t i = 0; i < length; ++i) {
    JSValueRef element = JSObjectGetPropertyAtIndex(context, array, static_cast<unsigned>(i), nullptr);
    // Holes and elements that are not objects are skipped without calling body.
    if (!element || !JSValueIsObject(context, element)) continue;
    if (!body(JSValueToObject(context, element, nullptr))) return;
  }
}

void forEachObjectElement(JSContextRef context, JSObjectRef array, const std::function<void(JSObjectRef)>& body) {
  // Wraps body so the walk always goes on to the next element.
  forEachObjectElementWhile(context, array, [&body](JSObjectRef element) {
    body(element);
    return true;
  });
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

bool applyInitialStyle(JSContextRef context, JSObjectRef node, const NodeWatch& handle) {
  JSValueRef style = getProperty(context, node, "_style");
  // Reading "_style" may have run a getter that forgot the node.
  if (!handle.alive()) return false;
  // A missing, non-object or array style is not a failure: the node is alive, so the answer is
  // true.
  if (!style || !JSValueIsObject(context, style) || JSValueIsArray(context, style)) return true;
  JSObjectRef object = JSValueToObject(context, style, nullptr);
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  bool alive = handle.alive();
  const size_t count = JSPropertyNameArrayGetCount(names);
  // Each applyStyle answers whether the node survived, and the loop stops at the first false; the
  // names array is released either way.
  for (size_t i = 0; alive && i < count; ++i) {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
    JSValueRef value = styleEntry(context, object, name);
    alive = applyStyle(kInlineStyleLayer, handle, toUtf8(name), context, value);
  }
  JSPropertyNameArrayRelease(names);
  return alive;
}

bool applyInitialClasses(JSContextRef context, JSObjectRef node, const NodeWatch& handle) {
  JSValueRef classes = getProperty(context, node, "_classes");
  if (!handle.alive()) return false;
  if (!classes || !JSValueIsObject(context, classes)) return true;
  // Array.from turns an iterable or array-like "_classes" into an array; looking it up on the
  // global object may itself run script code.
  JSObjectRef arrayClass = asObject(context, getProperty(context, globalObject(context), "Array"));
  JSObjectRef from = arrayClass ? asObject(context, getProperty(context, arrayClass, "from")) : nullptr;
  if (!handle.alive()) return false;
  if (!from || !JSObjectIsFunction(context, from)) return true;
  JSValueRef list = callFunction(context, from, arrayClass, std::span<const JSValueRef>(&classes, 1));
  if (!handle.alive()) return false;
  if (!list || !JSValueIsArray(context, list)) return true;
  JSObjectRef array = JSValueToObject(context, list, nullptr);
  const std::int32_t length = toInt32(context, getProperty(context, array, "length"));
  for (std::int32_t i = 0; i < length; ++i) {
    JSValueRef element = JSObjectGetPropertyAtIndex(context, array, static_cast<unsigned>(i), nullptr);
    std::optional<std::string> name = toTextIfConvertible(context, element);
    // Converting the element may run its toString, so liveness is checked before each
    // setNodeClass.
    if (!handle.alive()) return false;
    if (name) setNodeClass(handle.node(), name->c_str(), true);
  }
  return true;
}

float clampLayoutSize(float value) {
  constexpr float kLargest = 1e7f;
  // !(value > 0) also catches NaN, which fails every comparison: -3 and NaN give 0, and 2e7 gives
  // 1e7.
  if (!(value > 0)) return 0;  // NaN and negatives
  return value > kLargest ? kLargest : value;
}

}  // namespace vantrel
