#include "ui/apply_style.h"

#include "engine/script_value.h"
#include "ui/creator_ui_store.h"
#include "ui/nodes/node_kinds.h"
#include "ui/screen/script_node.h"

#include <cmath>
#include <cstdio>
#include <vector>

namespace vantrel {

namespace {

// The decimal text of a number as scripts print whole numbers (no exponent, no fraction).
std::string numberText(double number) {
  if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9007199254740992.0) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.0f", number);
    return buffer;
  }
  char buffer[64];
  std::snprintf(buffer, sizeof buffer, "%.17g", number);
  return buffer;
}

void setTransitionDuration(CUINodeRef node, JSContextRef context, JSValueRef value) {
  if (!JSValueIsNumber(context, value)) return;
  NodeProtocol* view = CreatorUIStore::getNode(handleValue(node));
  auto* transition = dynamic_cast<NodeTransition*>(view);
  if (!transition) return;
  const double milliseconds = JSValueToNumber(context, value, nullptr);
  if (!std::isfinite(milliseconds)) return;
  transition->setDuration(milliseconds / 1000);
}

void applyValue(std::uint16_t layer, CUINodeRef node, const std::string& key, JSContextRef context,
                JSValueRef value, std::vector<JSObjectRef>& open) {
  if (!value) return;
  if (JSValueIsString(context, value)) {
    setStringExt(layer, node, key.c_str(), toText(context, value).c_str());
    return;
  }
  if (JSValueIsNumber(context, value) || JSValueIsBoolean(context, value)) {
    setFloatExt(layer, node, key.c_str(), static_cast<float>(JSValueToNumber(context, value, nullptr)));
    return;
  }
  if (!JSValueIsObject(context, value) || JSValueIsArray(context, value)) return;
  JSObjectRef object = JSValueToObject(context, value, nullptr);
  if (JSObjectIsFunction(context, object)) return;

  ScriptString idName("_id");
  if (JSObjectHasProperty(context, object, idName.get())) {
    JSValueRef id = getProperty(context, object, "_id");
    if (id && JSValueIsNumber(context, id)) {
      const std::string text = "id:" + numberText(JSValueToNumber(context, id, nullptr));
      setStringExt(layer, node, key.c_str(), text.c_str());
    }
    return;
  }

  if (open.size() >= static_cast<std::size_t>(kMaxStyleDepth)) return;
  for (JSObjectRef enclosing : open)
    if (JSValueIsStrictEqual(context, enclosing, object)) return;  // a cycle
  const std::uint16_t inner = getLayer(node, key.c_str());
  open.push_back(object);
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  const size_t count = JSPropertyNameArrayGetCount(names);
  for (size_t i = 0; i < count; ++i) {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
    const std::string entry = toUtf8(name);
    JSValueRef entryValue = JSObjectGetProperty(context, object, name, nullptr);
    if (entry == "duration") {
      setTransitionDuration(node, context, entryValue);
    } else {
      applyValue(inner, node, entry, context, entryValue, open);
    }
  }
  JSPropertyNameArrayRelease(names);
  open.pop_back();
}

}  // namespace

void applyStyle(std::uint16_t layer, CUINodeRef node, const std::string& key, JSContextRef context,
                JSValueRef value) {
  std::vector<JSObjectRef> open;
  applyValue(layer, node, key, context, value, open);
}

}  // namespace vantrel
