#include "ui/screen/widget_host.h"

#include "engine/script_helpers.h"
#include "engine/script_world.h"

namespace vantrel {

platform::view::View* WidgetHost::hitTest(platform::view::Point point) {
  platform::view::View* hit = View::hitTest(point);
  return hit == this && !interceptsTaps ? nullptr : hit;
}

void WidgetHost::mouseDown(const platform::view::Event&) {
  if (!bornMidPress) pressedInBackdrop = true;
}

void WidgetHost::mouseUp(const platform::view::Event& event) {
  if (bornMidPress) {
    bornMidPress = false;
    pressedInBackdrop = false;
    return;
  }
  const bool wasPressed = pressedInBackdrop;
  pressedInBackdrop = false;
  if (!wasPressed || !otl) return;
  const platform::view::Point point = convertFromWindow(event.location);
  for (const auto& subview : subviews())
    if (!subview->isHidden() && subview->frame().contains(point)) return;
  JSContextRef context = otl.context();
  if (isWorldReleased(context)) return;
  // A listener may close the widget and release this host's listeners.
  const ProtectedValue listeners = otl;
  call_list(context, listeners.value(), {});
}

}  // namespace vantrel
