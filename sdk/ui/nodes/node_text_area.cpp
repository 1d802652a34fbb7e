/*
 * Implements the textarea node: setup of insets, placeholder colour and font, measuring for the
 * layout core, and script "value" updates. Measuring reuses the shown layout when its width
 * matches and otherwise lays the text out in a separate layout object.
 */
#include "ui/nodes/node_text_area.h"

#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "ui/fonts/font_registry.h"
#include "ui/nodes/node_factory.h"

#include <cmath>

namespace vantrel {

namespace pv = platform::view;

namespace {

constexpr float kDefaultWidth = 200;

}  // namespace

NodeTextArea::NodeTextArea(std::string, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                           CreatorUIStore* store)
    : NodeEditable(nodePtr, context, nodeObject, store) {
  setInsets(kInsetWidth + kLinePadding, kInsetHeight);
  setPlaceholderColor(std::nullopt);
  applyFont();
}

std::int64_t NodeTextArea::measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode) {
  // A width mode of 0 or a non-finite width falls back to 200 points.
  const float w = widthMode != 0 && std::isfinite(width) ? width : kDefaultWidth;
  if (heightMode == 1 && std::isfinite(height)) return packMeasuredSize(w, height);
  // The wrap width loses both insets, 2 × (2 + 5) = 14 points, so 200 gives 186; never below 1.
  const double available = std::max(static_cast<double>(w) - 2 * (kInsetWidth + kLinePadding), 1.0);
  double textHeight = 0;
  const pv::EdgeInsets& padding = contentPadding();
  if (markedText().empty() && available == std::max(frame().width - padding.left - padding.right - 2 * insetX(), 1.0)) {
    // The shown layout already has this width: no second layout of the same text.
    applyFont();
    textHeight = std::ceil(contentSize().height);
  } else {
    pv::TextStyle style = resolvedFont();
    style.size = fontSize_;
    style.lineHeight = lineHeight_;
    measureLayout_.setStyle(style);
    measureLayout_.setText(text());
    textHeight = std::ceil(measureLayout_.measure(available).height);
  }
  const double line = lineHeight_ > 0 ? std::ceil(lineHeight_) : std::ceil(oneLineHeight());
  // Never below one line: with a 20-point line height and empty text the result is 20 + 12 = 32.
  return packMeasuredSize(w, static_cast<float>(std::max(line, textHeight) + 2 * kInsetHeight));
}

void NodeTextArea::updateNode(JSContextRef context, const std::string& key, JSValueRef value) {
  if (key != "value") return;
  std::weak_ptr<pv::View> weak = viewPtr();
  // The text is read now but set on the main loop; the weak pointer drops the update if the view
  // has gone, and an unchanged text skips the remeasure.
  platform::postToMain([weak, text = scriptValueText(context, value)]() mutable {
    std::shared_ptr<pv::View> view = weak.lock();
    if (!view) return;
    auto* self = static_cast<NodeTextArea*>(view.get());
    if (self->text() == text) return;
    self->setText(std::move(text));
    self->remeasure(self->nodePtr(), self->show());
  });
}

void NodeTextArea::setLineHeight(double height) {
  // Non-finite heights become 0 and the others are clamped to 0..100000; a value of 0 makes
  // measure use one line's natural height.
  const double value = std::isfinite(height) ? std::clamp(height, 0.0, 100000.0) : 0;
  if (value == lineHeight_) return;
  lineHeight_ = value;
  applyFont();
  remeasure(nodePtr(), show());
}

void registerTextAreaNodeClass() {
  FontManager::shared();
  registerNodeClass("textarea", [](const NodeCreation& c) {
    return std::make_shared<NodeTextArea>(c.type, c.node, c.context, c.object, c.store);
  });
}

}  // namespace vantrel
