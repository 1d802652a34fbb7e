/*
 * Watches the store's event dispatcher for left-button down, drag and up without consuming them,
 * and turns a press on the view into a call of the node's _emitTouchStart. Whatever object the
 * script returns becomes the drag tracker kept under this handler's pointer id; the store's
 * onTouchMove and onTouchEnd feed it drags and the release. tracking_ records whether a tracker is
 * held, so drags and releases without a started press are ignored and the destructor drops a
 * tracker left behind.
 */
#include "ui/touch/screen_touch_handler.h"

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "ui/creator_ui_store.h"

#include <array>

namespace vantrel {

namespace pv = platform::view;

// Each handler takes the next id from a shared counter starting at kFirstPointerId, so handlers
// made in turn get 1000, 1001, and so on.
ScreenTouchHandler::ScreenTouchHandler(std::weak_ptr<pv::View> view, ProtectedValue nodeJS, CreatorUIStore& store)
    : view_(std::move(view)), nodeJS_(std::move(nodeJS)), store_(store), pointerId_(nextPointerId_++) {
  dispatcher_ = store_.eventDispatcher;
  if (dispatcher_)
    monitor_ = dispatcher_->addMonitor(pv::maskOf(pv::EventType::MouseDown) | pv::maskOf(pv::EventType::MouseDragged) |
                                           pv::maskOf(pv::EventType::MouseUp),
                                       [this](const pv::Event& event) { handle(event); });
}

ScreenTouchHandler::~ScreenTouchHandler() {
  *alive_ = false;
  if (tracking_) store_.trackHandlers.drop(pointerId_);
  // The monitor is removed only while the store still holds this same dispatcher; a cleared or
  // replaced one is left alone.
  if (dispatcher_ && store_.eventDispatcher == dispatcher_) dispatcher_->removeMonitor(monitor_);
}

bool ScreenTouchHandler::inWindow(const pv::View& view) const {
  // The view counts as in the window only while the store still uses this dispatcher and the view
  // lies under its root.
  return store_.eventDispatcher == dispatcher_ && dispatcher_->root() && view.isDescendantOf(dispatcher_->root().get());
}

void ScreenTouchHandler::handle(const pv::Event& event) {
  if (event.button != pv::MouseButton::Left) return;
  std::shared_ptr<pv::View> view = view_.lock();
  if (!view || !inWindow(*view)) {
    // The press ends somewhere the view cannot see: its tracker goes with it.
    if (tracking_ && event.type == pv::EventType::MouseUp) {
      tracking_ = false;
      store_.trackHandlers.drop(pointerId_);
    }
    return;
  }
  switch (event.type) {
    case pv::EventType::MouseDragged:
      if (tracking_) store_.onTouchMove(pointerId_, event.location);
      break;
    case pv::EventType::MouseUp:
      if (tracking_) {
        tracking_ = false;
        store_.onTouchEnd(pointerId_, event.location);
      }
      break;
    case pv::EventType::MouseDown: {
      pv::View* hit = dispatcher_->hitTest(event.location);
      if (!hit || !hit->isDescendantOf(view.get())) break;
      JSContextRef context = nodeJS_.context();
      JSObjectRef node = nodeJS_.object();
      if (!node || isWorldReleased(context)) break;
      JSValueRef method = getProperty(context, node, "_emitTouchStart");
      if (!method || !isFunction(context, method)) break;
      const std::array<JSValueRef, 3> arguments{JSValueMakeNumber(context, static_cast<double>(pointerId_)),
                                                JSValueMakeNumber(context, event.location.x),
                                                JSValueMakeNumber(context, event.location.y)};
      // The script may destroy this handler during the call. The shared flag outlives the handler
      // and the copy keeps the node held, so only *alive is read before members are touched again.
      const std::shared_ptr<bool> alive = alive_;
      const ProtectedValue keep = nodeJS_;
      JSValueRef result = callFunction(context, JSValueToObject(context, method, nullptr), node, arguments);
      if (!*alive) break;
      tracking_ = store_.trackHandlers.start(pointerId_, context, result, event.location);
      break;
    }
    default:
      break;
  }
}

}  // namespace vantrel
