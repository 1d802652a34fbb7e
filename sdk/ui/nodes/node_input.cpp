/*
 * Builds the single-line "input" node view on NodeEditable over a TextField. Layout gets the given
 * size, or 200 points wide and one font line plus 8 points high. Script "value" updates are
 * applied a main-loop turn later, and only when they differ from the text.
 */
#include "ui/nodes/node_input.h"

#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "ui/fonts/font_registry.h"
#include "ui/nodes/node_factory.h"

#include <cmath>

namespace vantrel {

namespace pv = platform::view;

namespace {

constexpr float kDefaultWidth = 200;
constexpr double kVerticalPadding = 8;

}  // namespace

std::string scriptValueText(JSContextRef context, JSValueRef value) {
  // Undefined and null become empty text instead of their string forms.
  if (value == nullptr || JSValueIsUndefined(context, value) || JSValueIsNull(context, value)) return "";
  return toText(context, value);
}

NodeInput::NodeInput(std::string, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                     CreatorUIStore* store)
    : NodeEditable(nodePtr, context, nodeObject, store) {
  // Applies the default placeholder colour, then the theme font and colour.
  setPlaceholderColor(std::nullopt);
  applyFont();
}

std::int64_t NodeInput::measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode) {
  // A mode of 0 or a non-finite size falls back to the defaults.
  const float w = widthMode != 0 && std::isfinite(width) ? width : kDefaultWidth;
  const float h = heightMode != 0 && std::isfinite(height)
                      ? height
                      : static_cast<float>(std::ceil(oneLineHeight()) + kVerticalPadding);
  return packMeasuredSize(w, h);
}

void NodeInput::updateNode(JSContextRef context, const std::string& key, JSValueRef value) {
  if (key != "value") return;
  // Weak, so a queued update does not keep a removed view alive.
  std::weak_ptr<pv::View> weak = viewPtr();
  platform::postToMain([weak, text = scriptValueText(context, value)]() mutable {
    std::shared_ptr<pv::View> view = weak.lock();
    if (!view) return;
    auto* self = static_cast<NodeInput*>(view.get());
    // Equal text is not set again.
    if (self->text() != text) self->setText(std::move(text));
  });
}

void NodeInput::setInputType(const std::string& type) {
  setSecure(type == "password");  // the text typed so far stays
}

void registerInputNodeClass() {
  // Creates the shared font manager at registration, before any input resolves a font.
  FontManager::shared();
  registerNodeClass("input", [](const NodeCreation& c) {
    return std::make_shared<NodeInput>(c.type, c.node, c.context, c.object, c.store);
  });
}

}  // namespace vantrel
