// Appliers of inputs, images, videos and scrollables: they act once those node views exist;
// every other view ignores them.

#include "ui/appliers/appliers.h"

#include "ui/appliers/applier_lookup.h"
#include "ui/decorations/color_hex32.h"
#include "ui/nodes/node_kinds.h"

#include <cmath>

namespace vantrel::appliers {

// Only input-styled views take a placeholder colour; the reset below passes std::nullopt instead
// of a colour.
void placeholderColor(std::int32_t screenId, CUINodeRef node, std::uint32_t packed) {
  if (auto* view = lookupAs<NodeInputStyling>(screenId, node)) view->setPlaceholderColor(colorFromHex32(packed));
}

void resetPlaceholderColor(std::int32_t screenId, CUINodeRef node) {
  if (auto* view = lookupAs<NodeInputStyling>(screenId, node)) view->setPlaceholderColor(std::nullopt);
}

// A null text is sent as an empty string, so the view never receives a null pointer.
void placeholder(std::int32_t screenId, CUINodeRef node, const char* value) {
  if (auto* view = lookupAs<NodeInputStyling>(screenId, node)) view->setPlaceholder(value ? value : "");
}

void inputType(std::int32_t screenId, CUINodeRef node, const char* value) {
  if (auto* view = lookupAs<NodeInputStyling>(screenId, node)) view->setInputType(value ? value : "");
}

void tintColor(std::int32_t screenId, CUINodeRef node, std::uint32_t packed) {
  if (auto* view = lookupAs<NodeImageStyling>(screenId, node)) view->setTintColor(colorFromHex32(packed));
}

void resetTintColor(std::int32_t screenId, CUINodeRef node) {
  if (auto* view = lookupAs<NodeImageStyling>(screenId, node)) view->setTintColor(std::nullopt);
}

// Images and videos share object-fit. The image cast is tried first, and a view of neither kind is
// left untouched.
void objectFit(std::int32_t screenId, CUINodeRef node, const char* value) {
  NodeProtocol* found = lookupNode(screenId, node);
  const std::string fit = value ? value : "";
  if (auto* image = dynamic_cast<NodeImageStyling*>(found)) {
    image->setObjectFit(fit);
  } else if (auto* video = dynamic_cast<NodeVideoStyling*>(found)) {
    video->setObjectFit(fit);
  }
}

// The float is accepted only when it is finite and inside the int range, and is then truncated
// toward zero. For example, 1.7 sets axis 1, while NaN or 3e9 is ignored.
void scrollDirection(std::int32_t screenId, CUINodeRef node, float value) {
  auto* view = lookupAs<NodeScrollStyling>(screenId, node);
  if (!view || !std::isfinite(value) || value < -2147483648.0f || value > 2147483647.0f) return;
  view->setScrollAxis(static_cast<int>(value));
}

// Values above 0.5 turn the scrollbar on. The current axis is then set again, so the axis setting
// is re-applied with the new scrollbar choice.
void showScrollbar(std::int32_t screenId, CUINodeRef node, float value) {
  auto* view = lookupAs<NodeScrollStyling>(screenId, node);
  if (!view) return;
  view->setShowScrollbar(value > 0.5f);
  view->setScrollAxis(view->scrollAxis());
}

}  // namespace vantrel::appliers
