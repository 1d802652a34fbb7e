/*
 * Turns script theme objects into the style core's theme variables and reads them back. setTheme
 * converts each property value to text through string and stores it, or erases the variable when
 * there is no text. It then lets the core apply the theme and refreshes text defaults when color
 * or fontFamily was named. Last it flushes every screen and widget. value copies a variable out as
 * an owned string.
 */
#include "ui/theme/theme.h"

#include "engine/script_value.h"
#include "ui/creator_ui_store.h"
#include "ui/screen/ui_screen.h"

#include "ui_core.h"

#include <charconv>
#include <cmath>
#include <vector>

namespace vantrel::Theme {

std::optional<std::string> value(const std::string& name) {
  const char* text = getThemeValue(name.c_str());
  // Null and empty text both count as no variable.
  if (text == nullptr || *text == 0) return std::nullopt;
  return std::string(text);
}

std::optional<std::string> string(JSContextRef context, JSValueRef value) {
  if (value == nullptr) return std::nullopt;
  if (JSValueIsString(context, value)) return toText(context, value);
  // A boolean counts as a number here: true becomes "1px" and false becomes "0px".
  if (!JSValueIsNumber(context, value) && !JSValueIsBoolean(context, value)) return std::nullopt;
  const double number = JSValueToNumber(context, value, nullptr);
  if (!std::isfinite(number)) return std::nullopt;
  char buffer[64];
  std::to_chars_result written{};
  // Integral values under 1e15 are printed as integers, so 12.0 gives "12px" and -0.0 gives "0px",
  // while 12.5 takes the shortest-double branch and gives "12.5px".
  if (number == std::trunc(number) && std::fabs(number) < 1e15) {
    written = std::to_chars(buffer, buffer + sizeof buffer, static_cast<long long>(number));
  } else {
    // Shortest text that reads back as the same double, in the C locale.
    written = std::to_chars(buffer, buffer + sizeof buffer, number);
  }
  return std::string(buffer, written.ptr) + "px";
}

void setTheme(JSContextRef context, JSValueRef values) {
  if (values == nullptr || !JSValueIsObject(context, values)) return;
  JSObjectRef object = JSValueToObject(context, values, nullptr);
  if (object == nullptr) return;
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  const std::size_t count = JSPropertyNameArrayGetCount(names);
  bool hasColor = false;
  bool hasFontFamily = false;
  for (std::size_t i = 0; i < count; ++i) {
    JSStringRef nameRef = JSPropertyNameArrayGetNameAtIndex(names, i);
    const std::string name = toText(context, JSValueMakeString(context, nameRef));
    JSValueRef entry = JSObjectGetProperty(context, object, nameRef, nullptr);
    const std::optional<std::string> text = string(context, entry);
    // A property whose value has no text, such as null, an object or NaN, erases the variable.
    setThemeValue(name.c_str(), text ? text->c_str() : nullptr);
    hasColor = hasColor || name == "color";
    hasFontFamily = hasFontFamily || name == "fontFamily";
  }
  JSPropertyNameArrayRelease(names);
  const bool changed = applyTheme();
  if (hasColor || hasFontFamily) {
    // hasFontFamily is passed on so that measured text nodes are marked dirty only when the family
    // was named.
    if (CreatorUIStore* store = CreatorUIStore::active()) store->applyTextDefaults(hasFontFamily);
  } else if (!changed) {
    return;
  }
  // Copies: a flush may open or close screens.
  std::vector<std::shared_ptr<UIScreen>> open = CreatorUIStore::screens();
  open.insert(open.end(), CreatorUIStore::widgets().begin(), CreatorUIStore::widgets().end());
  for (const std::shared_ptr<UIScreen>& screen : open)
    if (screen) screen->performFlush();
}

}  // namespace vantrel::Theme
