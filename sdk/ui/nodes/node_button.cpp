/*
 * Drives the button node's press cycle. mouseDown marks the button as held, calls _emitTouchStart
 * and hands any returned tracker to the store, then sets the core's pressed state and arms a GLib
 * long-press timer. mouseDragged cancels that timer once the pointer strays too far, and mouseUp
 * clears everything, ends the store's touch and may emit the click. show() is checked again after
 * script calls because a handler may make the screen forget the node. Each entry point holds a
 * shared_ptr to itself so the view survives handlers that remove it.
 */
#include "ui/nodes/node_button.h"

#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "ui/creator_ui_store.h"
#include "ui/decorations/node_animation.h"
#include "ui/nodes/node_factory.h"

#include <glib.h>

#include <array>
#include <cmath>

namespace vantrel {

namespace pv = platform::view;

NodeButton::NodeButton(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                       CreatorUIStore* store)
    : Node(std::move(type), nodePtr, context, nodeObject), nodeId_(handleValue(nodePtr)), store_(store) {
  // Without a context and object, nodeJS_ stays empty, so emit always returns null and no handler
  // runs.
  if (context && nodeObject) nodeJS_ = ProtectedValue(context, nodeObject);
  setUserInteractionEnabled(true);
}

// Removing the timer here means no long press fires after the button is gone.
NodeButton::~NodeButton() { cancelLongPress(); }

pv::View* NodeButton::hitTest(pv::Point point) {
  if (isHidden() || !isUserInteractionEnabled()) return nullptr;
  // The point is tested against frame(), in the parent's coordinates, and subviews are never
  // asked, so children never get a press.
  return frame().contains(point) ? this : nullptr;
}

JSValueRef NodeButton::emit(const char* method, pv::Point point) {
  JSContextRef context = nodeJS_.context();
  JSObjectRef node = nodeJS_.object();
  if (!context || !node || isWorldReleased(context)) return nullptr;
  JSValueRef function = getProperty(context, node, method);
  if (!function || !isFunction(context, function)) return nullptr;
  // This local copy keeps its own hold on the node object for as long as the call lasts.
  const ProtectedValue keep = nodeJS_;
  const std::array<JSValueRef, 3> arguments{JSValueMakeNumber(context, static_cast<double>(kPointerId)),
                                            JSValueMakeNumber(context, point.x), JSValueMakeNumber(context, point.y)};
  return callFunction(context, JSValueToObject(context, function, nullptr), node, arguments);
}

void NodeButton::setPressed(bool pressed) {
  const std::uint64_t id = nodeId_;
  // Only this node, while its screen still knows it, reaches the core: a forgotten one may be
  // freed and its handle given to a new node before a transition's change runs.
  std::weak_ptr<pv::View> self = weak_from_this();
  auto apply = [id, pressed, self] {
    const std::shared_ptr<pv::View> held = self.lock();
    NodeProtocol* live = CreatorUIStore::getNode(id);
    // The core is reached only if the view still exists, the store still maps the id to this very
    // view, and the node is still shown.
    if (held && live && &live->view() == held.get() && live->show()) setNodePressed(handleFromValue(id), pressed);
  };
  // With a style duration such as 0.2, the change runs inside a NodeAnimation of 0.2 s; with 0 it
  // is applied at once.
  if (duration_ > 0) {
    NodeAnimation::run(duration_, 0, apply);
  } else {
    apply();
  }
}

void NodeButton::mouseDown(const pv::Event& event) {
  if (!show() || !store_) return;  // forgotten by its screen: nothing left to press
  const std::shared_ptr<pv::View> keep = shared_from_this();
  // The button is marked as held before any script runs, and mouseUp or nodeWillBeForgotten
  // removes the mark.
  store_->pressedButtons.insert(nodeId_);
  didLongPress_ = false;
  pressPoint_ = event.location;
  JSValueRef result = emit("_emitTouchStart", pressPoint_);
  // The tracker follows the press even when the handler removed the button; the pressed state
  // and the long press belong to a live node only.
  if (result && !JSValueIsNull(nodeJS_.context(), result))
    store_->trackHandlers.start(kPointerId, nodeJS_.context(), result, pressPoint_);
  if (!show()) return;
  setPressed(true);
  armLongPress(event.location);
}

void NodeButton::armLongPress(pv::Point windowPoint) {
  cancelLongPress();
  // The start point is kept in view coordinates so that mouseDragged measures distance in the same
  // space.
  longPressStart_ = convertFromWindow(windowPoint);
  // The weak pointer lives on the heap and belongs to the GLib source: the destroy notify frees it
  // whether the timer fires or is removed.
  auto* weak = new std::weak_ptr<pv::View>(weak_from_this());
  longPressSource_ = g_timeout_add_full(
      G_PRIORITY_DEFAULT, static_cast<guint>(kLongPressDelay * 1000),
      [](gpointer data) -> gboolean {
        auto view = std::static_pointer_cast<NodeButton>(static_cast<std::weak_ptr<pv::View>*>(data)->lock());
        if (view) {
          // The id is zeroed before longPress because returning G_SOURCE_REMOVE ends the source; a
          // later cancelLongPress must not remove it a second time.
          view->longPressSource_ = 0;
          view->longPress();
        }
        return G_SOURCE_REMOVE;
      },
      weak, [](gpointer data) { delete static_cast<std::weak_ptr<pv::View>*>(data); });
}

void NodeButton::cancelLongPress() {
  if (longPressSource_ != 0) g_source_remove(longPressSource_);
  longPressSource_ = 0;
  longPressStart_.reset();
}

void NodeButton::longPress() {
  if (!show() || !store_) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  JSValueRef result = emit("_emitLongPress", pressPoint_);
  JSContextRef context = nodeJS_.context();
  // A null or undefined result means the script did not take the long press, so a later release
  // can still click.
  if (!result || isNullish(context, result)) return;
  didLongPress_ = true;
  // An object result may carry a tracker under "track", which is started only if the node is still
  // shown.
  if (JSObjectRef object = asObject(context, result)) {
    JSValueRef track = getProperty(context, object, "track");
    if (!isNullish(context, track) && show()) store_->trackHandlers.start(kPointerId, context, track, pressPoint_);
  }
}

void NodeButton::mouseDragged(const pv::Event& event) {
  if (!store_) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  if (longPressSource_ != 0 && longPressStart_) {
    const pv::Point now = convertFromWindow(event.location);
    // For example, a press at (0,0) dragged to (6,8) is exactly 10 points away and keeps the
    // timer, while (6,9) is about 10.8 points away and cancels it.
    if (std::hypot(now.x - longPressStart_->x, now.y - longPressStart_->y) > kLongPressMoveTolerance)
      cancelLongPress();
  }
  store_->onTouchMove(kPointerId, event.location);
}

void NodeButton::mouseUp(const pv::Event& event) {
  if (!store_) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  // The held mark and the timer are cleared before onTouchEnd, so the store's handling never sees
  // this button as still held.
  store_->pressedButtons.erase(nodeId_);
  cancelLongPress();
  store_->onTouchEnd(kPointerId, event.location);
  // A click needs three things: no long press happened, the node is still shown, and the release
  // point, converted to view coordinates, lies inside the bounds.
  if (!didLongPress_ && show() && bounds().contains(convertFromWindow(event.location)))
    emit("_emitClick", event.location);
  if (show()) setPressed(false);
}

void NodeButton::emitClick() {
  const std::shared_ptr<pv::View> keep = shared_from_this();
  const pv::Rect b = bounds();
  // For example, bounds (0, 0, 80, 40) give the centre (40, 20).
  const pv::Point centre{b.x + b.width / 2, b.y + b.height / 2};
  emit("_emitTouchStart", centre);
  if (show()) emit("_emitClick", centre);
}

void NodeButton::nodeWillBeForgotten() {
  cancelLongPress();
  // Forgetting drops the timer and the held mark, so neither outlives the node's place in its
  // screen.
  if (store_) store_->pressedButtons.erase(nodeId_);
}

void registerButtonNodeClass() {
  registerNodeClass("button", [](const NodeCreation& c) {
    return std::make_shared<NodeButton>(c.type, c.node, c.context, c.object, c.store);
  });
}

}  // namespace vantrel
