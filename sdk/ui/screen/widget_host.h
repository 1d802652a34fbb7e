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
  bool pressedInBackdrop = false;

  // Without a backdrop the host itself is transparent to presses; only the widget's views are
  // hit.
  platform::view::View* hitTest(platform::view::Point point) override;

  // A click that begins and ends on the backdrop, outside every shown subview, calls the
  // outside-tap listeners. The first release after a widget opened mid-press is swallowed.
  void mouseDown(const platform::view::Event& event) override;
  void mouseUp(const platform::view::Event& event) override;
};

}  // namespace vantrel
