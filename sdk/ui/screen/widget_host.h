#pragma once
// The view that hosts one open widget over the screen: it carries the widget's backdrop colour,
// its outside-tap listeners and whether it keeps presses from the views below.

#include "engine/protected_value.h"

#include "platform/view/view.h"

#include <JavaScriptCore/JavaScript.h>

namespace vantrel {

class CreatorUIStore;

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

  // Per-world release: every widget that world showed is hidden (its host leaves the window
  // through the store's close hook) and its tree forgotten, as hiding it would, without reading
  // its script objects. A dropped world's widget would otherwise stay on show and, with a
  // backdrop, swallow every click meant for the next world's screen.
  static void releaseAll(CreatorUIStore& store, JSContextRef context);
};

}  // namespace vantrel
