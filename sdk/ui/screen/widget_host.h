#pragma once
// The view that hosts one open widget over the screen: it carries the widget's backdrop colour,
// its outside-tap listeners and whether it keeps presses from the views below.

#include "engine/protected_value.h"

#include "platform/view/view.h"

namespace vantrel {

class WidgetHost : public platform::view::View {
 public:
  ProtectedValue otl;          // outside-tap listeners, when a non-empty array
  bool bornMidPress = false;   // the left button was down when the widget opened
  bool interceptsTaps = false; // a backdrop colour is set

  // Without a backdrop the host itself is transparent to presses; only the widget's views are
  // hit.
  platform::view::View* hitTest(platform::view::Point point) override;
};

}  // namespace vantrel
