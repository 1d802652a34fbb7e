#include "ui/screen/widget_host.h"

namespace vantrel {

platform::view::View* WidgetHost::hitTest(platform::view::Point point) {
  platform::view::View* hit = View::hitTest(point);
  return hit == this && !interceptsTaps ? nullptr : hit;
}

}  // namespace vantrel
