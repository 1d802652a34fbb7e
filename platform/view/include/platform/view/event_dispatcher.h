#pragma once
// Delivers events to the views of one root: mouse presses to the view under the pointer, drags
// and the release to the view that took the press (mouse capture), wheel events to the view
// under the pointer, keys and text to the key view (else the root). Monitors see every event of
// their mask before the views do and always pass it on.
//
// Key focus: a press on a view that accepts key focus makes it the key view; Tab and Shift+Tab
// (unless the key view uses Tab itself) move the focus to the next or previous such view of the
// same root in tree order, wrapping around. The old key view is told it lost focus before the
// new one is told it gained it. A key view that leaves its tree or is hidden (itself or an
// ancestor) loses focus.

#include "platform/view/events.h"
#include "platform/view/view.h"

#include <functional>
#include <memory>
#include <vector>

namespace platform::view {

class EventDispatcher {
 public:
  explicit EventDispatcher(std::shared_ptr<View> root);
  ~EventDispatcher();
  EventDispatcher(const EventDispatcher&) = delete;
  EventDispatcher& operator=(const EventDispatcher&) = delete;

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

  // Makes the view the key view (null: none), telling the old and new key views. A view that
  // does not accept key focus may still be made the key view this way (it receives the keys).
  void setKeyView(const std::shared_ptr<View>& view);
  View* keyView() const { return keyView_.lock().get(); }
  // Focus moves as Tab and Shift+Tab make them; false when no view of the root takes focus.
  bool moveFocus(bool forward);
  // The key view, when it lives in this dispatcher's root and wants typed text.
  View* textInputView() const;

  // Called by a view about to leave its superview or to be hidden: every dispatcher whose key
  // view is inside it lets the key view go.
  static void viewWillLeaveTree(View& view);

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
  static void registerDispatcher(EventDispatcher* dispatcher);
  static void unregisterDispatcher(EventDispatcher* dispatcher);
  static bool isFocusKey(const Event& event);  // Tab, with Shift or Control or neither
  void focusForPress(View& hit);

  std::weak_ptr<View> keyView_;
};

}  // namespace platform::view
