#pragma once
// Reports left-mouse presses inside an interactive screen or widget to its script node
// ("_emitTouchStart(pointerId, x, y)") and feeds the drag tracker the node returns with the
// drags and the release of that press. It watches the store's event dispatcher without
// consuming events, so the views under the pointer handle the press as usual.
//
// The host that sets the store's event dispatcher clears it before the dispatcher goes.

#include "engine/protected_value.h"

#include "platform/view/event_dispatcher.h"

#include <cstdint>
#include <memory>

namespace vantrel {

class CreatorUIStore;

class ScreenTouchHandler {
 public:
  static constexpr std::int64_t kFirstPointerId = 1000;

  ScreenTouchHandler(std::weak_ptr<platform::view::View> view, ProtectedValue nodeJS, CreatorUIStore& store);
  ~ScreenTouchHandler();
  ScreenTouchHandler(const ScreenTouchHandler&) = delete;
  ScreenTouchHandler& operator=(const ScreenTouchHandler&) = delete;

  std::int64_t pointerId() const { return pointerId_; }
  bool tracking() const { return tracking_; }

 private:
  void handle(const platform::view::Event& event);
  bool inWindow(const platform::view::View& view) const;

  std::weak_ptr<platform::view::View> view_;
  ProtectedValue nodeJS_;
  CreatorUIStore& store_;
  platform::view::EventDispatcher* dispatcher_ = nullptr;
  platform::view::EventDispatcher::MonitorId monitor_ = 0;
  bool tracking_ = false;
  // False once the handler is gone: a script called from handle() may release it.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
  std::int64_t pointerId_;

  static inline std::int64_t nextPointerId_ = kFirstPointerId;
};

}  // namespace vantrel
