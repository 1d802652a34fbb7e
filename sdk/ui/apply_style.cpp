/*
 * Turns one script style value into calls on the style core: texts through setStringExt, numbers
 * and Booleans through setFloatExt, node references as "id:" text, and plain objects unfolded
 * entry by entry onto the layer their key names, recursively. The recursion carries a stack of the
 * objects being unfolded, which bounds the depth and breaks cycles. Every property read may run
 * script, so the NodeWatch is checked after each read, and a false result climbs back through all
 * levels to the caller.
 */
#include "ui/apply_style.h"

#include "engine/script_value.h"
#include "ui/creator_ui_store.h"
#include "ui/nodes/node_kinds.h"
#include "ui/screen/node_watch.h"
#include "ui/screen/script_node.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace vantrel {

namespace {

// The decimal text of a number as scripts print whole numbers (no exponent, no fraction).
std::string numberText(double number) {
  // Whole numbers smaller in size than 2^53 print without a fraction, e.g. 3.0 gives "3" and -12.0
  // gives "-12"; anything else, such as 2.5, goes through %.17g.
  if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9007199254740992.0) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", number);
    return buffer;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", number);
  return buffer;
}

void setTransitionDuration(const NodeWatch& node, JSContextRef context, JSValueRef value) {
  if (!JSValueIsNumber(context, value)) return;
  auto* transition = dynamic_cast<NodeTransition*>(node.view().get());
  if (!transition) return;
  const double milliseconds = JSValueToNumber(context, value, nullptr);
  if (!std::isfinite(milliseconds)) return;
  // Milliseconds to seconds: 250 becomes 0.25.
  transition->setDuration(milliseconds / 1000);
}

// False when script code run by the reads forgot the node.
bool applyValue(std::uint16_t layer, const NodeWatch& node, const std::string& key, JSContextRef context,
                JSValueRef value, std::vector<JSObjectRef>& open) {
  // A null value, such as the entry styleEntry returns for a throwing getter, is skipped rather
  // than treated as an error.
  if (!value) return true;
  // Strings, numbers and Booleans are read without running script code.
  if (JSValueIsString(context, value)) {
    setStringExt(layer, node.node(), key.c_str(), toText(context, value).c_str());
    return true;
  }
  if (JSValueIsNumber(context, value) || JSValueIsBoolean(context, value)) {
    setFloatExt(layer, node.node(), key.c_str(), static_cast<float>(JSValueToNumber(context, value, nullptr)));
    return true;
  }
  if (!JSValueIsObject(context, value) || JSValueIsArray(context, value)) return true;
  JSObjectRef object = JSValueToObject(context, value, nullptr);
  if (JSObjectIsFunction(context, object)) return true;

  ScriptString idName("_id");
  const bool isNodeReference = JSObjectHasProperty(context, object, idName.get());
  // JSObjectHasProperty can reach a proxy's trap, so the node is checked before anything is
  // written.
  if (!node.alive()) return false;
  if (isNodeReference) {
    JSValueRef id = getProperty(context, object, "_id");
    if (!node.alive()) return false;
    if (id && JSValueIsNumber(context, id)) {
      const std::string text = "id:" + numberText(JSValueToNumber(context, id, nullptr));
      setStringExt(layer, node.node(), key.c_str(), text.c_str());
    }
    return true;
  }

  // Objects nested too deeply or already open are skipped but still answer true, so their siblings
  // are still applied.
  if (open.size() >= static_cast<std::size_t>(kMaxStyleDepth)) return true;
  for (JSObjectRef enclosing : open)
    if (JSValueIsStrictEqual(context, enclosing, object)) return true;  // a cycle
  const std::uint16_t inner = getLayer(node.node(), key.c_str());
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  // Seeded from the node itself, so a node forgotten before the first entry yields false even for
  // an empty object.
  bool alive = node.alive();
  open.push_back(object);
  const size_t count = JSPropertyNameArrayGetCount(names);
  for (size_t i = 0; alive && i < count; ++i) {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
    const std::string entry = toUtf8(name);
    JSValueRef entryValue = styleEntry(context, object, name);
    if (!node.alive()) {
      alive = false;
    } else if (entry == "duration") {
      setTransitionDuration(node, context, entryValue);
    } else {
      // A false from any nested level ends this loop too, and the false travels upward.
      alive = applyValue(inner, node, entry, context, entryValue, open);
    }
  }
  // The object is popped on every path out of the loop, so the same object met again as a sibling
  // is applied again rather than taken for a cycle.
  open.pop_back();
  JSPropertyNameArrayRelease(names);
  return alive;
}

}  // namespace

JSValueRef styleEntry(JSContextRef context, JSObjectRef style, JSStringRef name) {
  JSValueRef exception = nullptr;
  JSValueRef value = JSObjectGetProperty(context, style, name, &exception);
  return exception ? nullptr : value;
}

bool applyStyle(std::uint16_t layer, const NodeWatch& node, const std::string& key, JSContextRef context,
                JSValueRef value) {
  // A node that is already forgotten takes nothing and reports false at once.
  if (!node.alive()) return false;
  std::vector<JSObjectRef> open;
  return applyValue(layer, node, key, context, value, open);
}

bool applyStyle(std::uint16_t layer, CUINodeRef node, const std::string& key, JSContextRef context,
                JSValueRef value) {
  return applyStyle(layer, NodeWatch(handleValue(node)), key, context, value);
}

}  // namespace vantrel
