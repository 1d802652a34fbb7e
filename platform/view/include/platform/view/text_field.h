#pragma once
// An editable single line: the text is vertically centred, scrolls sideways to keep the caret
// in sight, and in secure mode shows one bullet per character and is never copied. Newlines in
// typed or pasted text are dropped; Return ends the editing (the end-editing handler), keeping
// the text and the focus; Tab moves the focus.

#include "platform/view/editable_text.h"

namespace platform::view {

class TextField : public EditableText {
 public:
  // Insets: 2 points on the left and right.
  TextField();
  explicit TextField(const Rect& frame) : TextField() { setFrame(frame); }

  void setSecure(bool secure) { setSecureText(secure); }
  bool isSecure() const { return secureText(); }
};

}  // namespace platform::view
