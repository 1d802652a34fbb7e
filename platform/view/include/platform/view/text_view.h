#pragma once
// Editable text of many lines, wrapped to the view's width inside its insets. Return inserts a
// newline and Tab a tab character (Ctrl+Tab and Ctrl+Shift+Tab move the focus); Up and Down
// move by line; the wheel scrolls text taller than the view. The placeholder shows only while
// the view does not have focus.

#include "platform/view/editable_text.h"

namespace platform::view {

class TextView : public EditableText {
 public:
  TextView() : EditableText(true) {}
  explicit TextView(const Rect& frame) : TextView() { setFrame(frame); }

  using EditableText::insetX;
  using EditableText::insetY;
  using EditableText::scrollY;
  using EditableText::setInsets;

  bool handlesTabKey(const Event& event) const override { return (event.modifiers & kModifierControl) == 0; }
  void wheel(const Event& event) override;
};

}  // namespace platform::view
