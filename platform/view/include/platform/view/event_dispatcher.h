#pragma once
// Delivers events to the views of one root: mouse presses to the view under the pointer, drags
// and the release to the view that took the press (mouse capture), wheel events to the view
// under the pointer, keys and text to the key view (else the root). Monitors see every event of
// their mask before the views do and always pass it on.

#include "platform/view/events.h"
#include "platform/view/view.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::view {

class EventDispatcher {
 public:
  explicit EventDispatcher(std::shared_ptr<View> root);

  void setRoot(std::shared_ptr<View> root);
  const std::shared_ptr<View>& root() const { return root_; }

  void dispatch(const Event& event);

  using MonitorId = int;
  MonitorId addMonitor(unsigned mask, std::function<void(const Event&)> handler);
  void removeMonitor(MonitorId id);

  // The view under a window point, as the press would find it, or null.
  View* hitTest(Point windowPoint) const;
  // The view that took the current press, or null.
  View* mouseCapture() const { return capture_.lock().get(); }
  bool isMouseDown(MouseButton button = MouseButton::Left) const;

  void setKeyView(const std::shared_ptr<View>& view) { keyView_ = view; }
  View* keyView() const { return keyView_.lock().get(); }

 private:
  struct Monitor {
    MonitorId id;
    unsigned mask;
    std::function<void(const Event&)> handler;
  };
  std::shared_ptr<View> root_;
  std::vector<Monitor> monitors_;
  MonitorId nextMonitor_ = 1;
  std::weak_ptr<View> capture_;
  unsigned buttonsDown_ = 0;
  std::weak_ptr<View> keyView_;
};

}  // namespace platform::view
