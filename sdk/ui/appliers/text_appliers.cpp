// Appliers of text-bearing views (text, input, text area); other views ignore them.

#include "ui/appliers/appliers.h"

#include "ui/appliers/applier_lookup.h"
#include "ui/decorations/color_hex32.h"
#include "ui/nodes/node_kinds.h"

#include <cmath>
#include <cstring>

namespace vantrel::appliers {

namespace {

// textView reaches the broader text styling kind; textOnly reaches a narrower kind, which letter
// spacing, decoration, line clamp and overflow need.
NodeTextStyling* textView(std::int32_t screenId, CUINodeRef node) { return lookupAs<NodeTextStyling>(screenId, node); }
NodeTextOnlyStyling* textOnly(std::int32_t screenId, CUINodeRef node) {
  return lookupAs<NodeTextOnlyStyling>(screenId, node);
}

// Whole numbers from the float channel, truncated toward zero; none when out of range.
std::optional<long long> wholeNumber(float value, double low, double high) {
  // NaN and infinities are rejected before trunc, since casting them would be undefined. For
  // example, 650.9 gives 650 and -0.5 gives 0.
  if (!std::isfinite(value)) return std::nullopt;
  const double truncated = std::trunc(static_cast<double>(value));
  // The range is checked on the truncated value, so 255.9 still passes a 0 to 255 range as 255.
  if (truncated < low || truncated > high) return std::nullopt;
  return static_cast<long long>(truncated);
}

// Callers must pass non-null strings; textAlign replaces a null value with an empty string before
// comparing.
bool is(const char* value, const char* expected) { return std::strcmp(value, expected) == 0; }

}  // namespace

void color(std::int32_t screenId, CUINodeRef node, std::uint32_t packed) {
  if (NodeTextStyling* view = textView(screenId, node)) view->setColor(colorFromHex32(packed));
}

void resetColor(std::int32_t screenId, CUINodeRef node) {
  if (NodeTextStyling* view = textView(screenId, node)) view->resetColor();
}

void fontSize(std::int32_t screenId, CUINodeRef node, float value) {
  if (NodeTextStyling* view = textView(screenId, node)) view->setFontSize(value);
}

// The weight is applied only when the view exists and the value truncates into int range; a NaN
// weight leaves the current weight as it is.
void fontWeight(std::int32_t screenId, CUINodeRef node, float value) {
  NodeTextStyling* view = textView(screenId, node);
  const auto weight = wholeNumber(value, -2147483648.0, 2147483647.0);
  if (view && weight) view->setFontWeight(static_cast<int>(*weight));
}

void fontStyle(std::int32_t screenId, CUINodeRef node, float value) {
  NodeTextStyling* view = textView(screenId, node);
  // The font style must truncate into 0 to 255 to fit a uint8_t; 300 or -1 is dropped.
  const auto style = wholeNumber(value, 0, 255);
  if (view && style) view->setFontStyle(static_cast<std::uint8_t>(*style));
}

void fontFamily(std::int32_t screenId, CUINodeRef node, const char* value) {
  if (NodeTextStyling* view = textView(screenId, node)) view->setFontFamily(value ? value : "");
}

void resetFontFamily(std::int32_t screenId, CUINodeRef node) {
  if (NodeTextStyling* view = textView(screenId, node)) view->resetFontFamily();
}

void lineHeight(std::int32_t screenId, CUINodeRef node, float value) {
  if (NodeTextStyling* view = textView(screenId, node)) view->setLineHeight(value);
}

void letterSpacing(std::int32_t screenId, CUINodeRef node, float value) {
  if (NodeTextOnlyStyling* view = textOnly(screenId, node)) view->setLetterSpacing(value);
}

void textAlign(std::int32_t screenId, CUINodeRef node, const char* value) {
  NodeTextStyling* view = textView(screenId, node);
  if (!view) return;
  // Natural is kept for null, empty or unrecognised text; for example, "justify" aligns naturally.
  TextAlignment alignment = TextAlignment::Natural;
  if (!value) value = "";
  if (is(value, "start") || is(value, "left")) {
    alignment = TextAlignment::Left;
  } else if (is(value, "center") || is(value, "middle")) {
    alignment = TextAlignment::Center;
  } else if (is(value, "end") || is(value, "right")) {
    alignment = TextAlignment::Right;
  }
  view->setTextAlign(alignment);
}

void textDecoration(std::int32_t screenId, CUINodeRef node, const char* value) {
  if (NodeTextOnlyStyling* view = textOnly(screenId, node)) view->setTextDecoration(value ? value : "");
}

void lineClamp(std::int32_t screenId, CUINodeRef node, float value) {
  NodeTextOnlyStyling* view = textOnly(screenId, node);
  if (!view) return;
  // Out-of-range values clamp: a huge count is as good as no limit.
  int lines = 0;
  // Zero, negatives and NaN become 0 lines, 3.8 truncates to 3, and values at or above the int
  // maximum are capped.
  if (std::isfinite(value) && value > 0) lines = value >= 2147483647.0f ? 2147483647 : static_cast<int>(value);
  // An unchanged count returns early, so repeated sets of the same limit request no new measure.
  if (lines == view->maximumNumberOfLines()) return;
  view->setMaximumNumberOfLines(lines);
  // The measure is invalidated after the new count is stored, so that layout measures again with
  // the new limit.
  view->invalidateMeasure();
}

void textOverflow(std::int32_t screenId, CUINodeRef node, const char* value) {
  if (NodeTextOnlyStyling* view = textOnly(screenId, node)) view->setTextOverflow(value ? value : "");
}

}  // namespace vantrel::appliers
