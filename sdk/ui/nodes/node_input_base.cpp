/*
 * Holds the state the editable views share, apart from their view classes. The constructor
 * protects the script node and its "ll" listeners and takes the text colour and font family from
 * the theme. Listener calls go through the protected node and stop once its script world is
 * released. Blur after the node is forgotten is delivered a main-loop turn later. The resolved
 * font is cached until needsFontUpdate_ is set. remeasure marks a measured, shown node dirty and
 * schedules its screen's flush.
 */
#include "ui/nodes/node_input_base.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "ui/creator_ui_store.h"
#include "ui/decorations/color_hex32.h"
#include "ui/fonts/font_registry.h"
#include "ui/screen/ui_screen.h"
#include "ui/theme/theme.h"

#include <pango/pango.h>

#include <limits>

namespace vantrel {

namespace pv = platform::view;

NodeEditableState::NodeEditableState(CUINodeRef, JSContextRef context, JSObjectRef nodeObject, CreatorUIStore* store)
    : store_(store) {
  if (context && nodeObject) {
    // Kept protected so that listeners can still be called after creation.
    jsNode_ = ProtectedValue(context, nodeObject);
    JSValueRef listeners = getProperty(context, nodeObject, "ll");
    // onLayout_ stays empty unless "ll" holds listeners.
    if (JSObjectRef list = getIfNotEmpty(context, listeners)) onLayout_ = ProtectedValue(context, list);
  }
  textColor_ = themeTextColor();
  fontFamily_ = themeFontFamily();
}

pv::Color NodeEditableState::themeTextColor() {
  std::optional<std::string> text = Theme::value("color");
  if (!text) return builtInTextColor();
  // The theme value is parsed as a packed 32-bit colour.
  return colorFromHex32(getColor(text->c_str()));
}

std::optional<std::string> NodeEditableState::themeFontFamily() { return Theme::value("fontFamily"); }

bool NodeEditableState::hasListeners(const char* name) const {
  JSContextRef context = jsNode_.context();
  JSObjectRef object = jsNode_.object();
  // No script runs once the node's world is released.
  if (!context || !object || isWorldReleased(context)) return false;
  return getIfNotEmpty(context, getProperty(context, object, name)) != nullptr;
}

void NodeEditableState::callListeners(const char* name, const std::string* text) const {
  JSContextRef context = jsNode_.context();
  JSObjectRef object = jsNode_.object();
  if (!context || !object || isWorldReleased(context)) return;
  JSValueRef list = getProperty(context, object, name);
  if (!list || !JSValueIsArray(context, list)) return;
  // "cl" passes the text as the one argument; the other lists get none.
  if (text) {
    const JSValueRef argument = makeText(context, *text);
    call_list(context, list, std::span<const JSValueRef>(&argument, 1));
  } else {
    call_list(context, list, {});
  }
}

void NodeEditableState::focusChanged(bool focused) {
  if (focused) {
    callListeners("fl", nullptr);
    return;
  }
  // An ordinary blur calls "bl" at once.
  if (!forgotten_) {
    callListeners("bl", nullptr);
    return;
  }
  // The node object stays protected by the copy until the call.
  platform::postToMain([node = jsNode_] {
    JSContextRef context = node.context();
    JSObjectRef object = node.object();
    if (!context || !object || isWorldReleased(context)) return;
    JSValueRef list = getProperty(context, object, "bl");
    if (list && JSValueIsArray(context, list)) call_list(context, list, {});
  });
}

const pv::TextStyle& NodeEditableState::resolvedFont() {
  if (needsFontUpdate_) {
    canvas::FontDescriptionPtr font = FontManager::shared().font(fontFamily_, fontWeight_, fontStyle_, fontSize_);
    // A style value of 2 swaps in the italic form of the resolved font.
    if (fontStyle_ == 2) font = FontManager::shared().italicized(font);
    const char* family = pango_font_description_get_family(font.get());
    resolved_.family = family ? family : "";
    resolved_.weight = static_cast<int>(pango_font_description_get_weight(font.get()));
    // Any non-normal Pango style, oblique included, counts as italic.
    resolved_.italic = pango_font_description_get_style(font.get()) != PANGO_STYLE_NORMAL;
    needsFontUpdate_ = false;
  }
  return resolved_;
}

double NodeEditableState::oneLineHeight() {
  pv::TextStyle style = resolvedFont();
  // The cached style carries no size, so the current size is set on a copy.
  style.size = fontSize_;
  lineProbe_.setStyle(style);
  // An unbounded width keeps the probe to one line, and its height is the line height.
  return lineProbe_.measure(std::numeric_limits<double>::infinity()).height;
}

std::shared_ptr<UIScreen> NodeEditableState::owningScreen(CUINodeRef node) const {
  if (std::shared_ptr<UIScreen> screen = CreatorUIStore::getNodeScreen(handleValue(node))) return screen;
  return store_ ? store_->currentScreen() : nullptr;
}

void NodeEditableState::remeasure(CUINodeRef node, bool shown) const {
  // Unmeasured, hidden or missing nodes need no layout pass.
  if (!node || !shown || !nodeHasMeasure(node)) return;
  markNodeDirty(node);
  if (std::shared_ptr<UIScreen> screen = owningScreen(node)) screen->scheduleFlush();
}

}  // namespace vantrel
