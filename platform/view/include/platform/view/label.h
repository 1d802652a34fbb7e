#pragma once
// A view that shows read-only text.

#include "platform/view/text.h"
#include "platform/view/view.h"

namespace platform::view {

class Label : public View {
 public:
  Label() = default;
  explicit Label(std::string text) { setText(std::move(text)); }

  void setText(std::string text);
  const std::string& text() const { return layout_.text(); }
  void setTextStyle(const TextStyle& style);
  const TextStyle& textStyle() const { return layout_.style(); }
  // Padding between the bounds and the text.
  void setInsets(double horizontal, double vertical);

  // The size the label wants when it may be `maxWidth` wide, insets included.
  Size fittingSize(double maxWidth) const;
  TextLayout& textLayout() { return layout_; }

 protected:
  void draw(cairo_t* cr) override;

 private:
  TextLayout layout_;
  double insetX_ = 0;
  double insetY_ = 0;
};

}  // namespace platform::view
