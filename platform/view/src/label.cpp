/*
 * Draws a text layout inset from the frame, measures its fitting size with the same insets, and
 * asks for a redraw after each change.
 */
#include "platform/view/label.h"

#include <cmath>

namespace platform::view {

void Label::setText(std::string text) {
  layout_.setText(std::move(text));
  setNeedsDisplay();
}

void Label::setTextStyle(const TextStyle& style) {
  layout_.setStyle(style);
  setNeedsDisplay();
}

void Label::setInsets(double horizontal, double vertical) {
  // Negative or non-finite insets become 0.
  insetX_ = std::isfinite(horizontal) ? std::max(horizontal, 0.0) : 0;
  insetY_ = std::isfinite(vertical) ? std::max(vertical, 0.0) : 0;
  setNeedsDisplay();
}

Size Label::fittingSize(double maxWidth) const {
  // Text width is at least 1 after the insets are removed. An infinite maxWidth passes through
  // unchanged.
  const double inner = std::isfinite(maxWidth) ? std::max(maxWidth - 2 * insetX_, 1.0) : maxWidth;
  const Size text = layout_.measure(inner);
  return {std::ceil(text.width) + 2 * insetX_, std::ceil(text.height) + 2 * insetY_};
}

void Label::draw(cairo_t* cr) {
  const Size s = frame().size();
  layout_.draw(cr, Rect(insetX_, insetY_, s.width - 2 * insetX_, s.height - 2 * insetY_));
}

}  // namespace platform::view
