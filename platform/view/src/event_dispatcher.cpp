/*
 * Routes each input event to a view tree. dispatch first updates the pressed-button bits, then
 * offers the event to monitors whose mask matches, then delivers it to a view. A press goes to the
 * view under the point, which becomes the capture target and may take key focus. Drags and
 * releases go to the captured view wherever the pointer is, and moves and wheel go to the view
 * under the point. Key and text events go to the key view or the root, and Tab moves focus
 * instead. Construction registers the dispatcher in the shared list and destruction removes it.
 */
#include "platform/view/event_dispatcher.h"

#include <algorithm>

namespace platform::view {

namespace {
// Each button gets its own bit from its enum value, so a button with value 2 maps to 0b100.
unsigned buttonBit(MouseButton button) { return 1u << static_cast<unsigned>(button); }
}  // namespace

unsigned maskOf(EventType type) {
  switch (type) {
    case EventType::MouseDown: return kMaskMouseDown;
    case EventType::MouseDragged: return kMaskMouseDragged;
    case EventType::MouseUp: return kMaskMouseUp;
    case EventType::MouseMoved: return kMaskMouseMoved;
    case EventType::Wheel: return kMaskWheel;
    case EventType::KeyDown: return kMaskKeyDown;
    case EventType::KeyUp: return kMaskKeyUp;
    case EventType::TextInput: return kMaskTextInput;
    case EventType::TextEditing: return kMaskTextEditing;
  }
  // A type with no listed case yields 0, which no monitor mask can match.
  return 0;
}

EventDispatcher::EventDispatcher(std::shared_ptr<View> root) : root_(std::move(root)) { registerDispatcher(this); }

EventDispatcher::~EventDispatcher() { unregisterDispatcher(this); }

void EventDispatcher::setRoot(std::shared_ptr<View> root) {
  root_ = std::move(root);
  // The captured view may belong to the old tree, so later drags and releases would otherwise
  // reach a view outside the new root.
  capture_.reset();
}

EventDispatcher::MonitorId EventDispatcher::addMonitor(unsigned mask, std::function<void(const Event&)> handler) {
  const MonitorId id = nextMonitor_++;
  monitors_.push_back({id, mask, std::move(handler)});
  return id;
}

void EventDispatcher::removeMonitor(MonitorId id) {
  // An unknown or already removed id leaves the list unchanged.
  monitors_.erase(std::remove_if(monitors_.begin(), monitors_.end(), [id](const Monitor& m) { return m.id == id; }),
                  monitors_.end());
}

View* EventDispatcher::hitTest(Point windowPoint) const {
  if (!root_) return nullptr;
  return root_->hitTest(windowPoint);
}

bool EventDispatcher::isMouseDown(MouseButton button) const { return (buttonsDown_ & buttonBit(button)) != 0; }

void EventDispatcher::dispatch(const Event& event) {
  // Button state first, so monitors and views asking "is the button down?" see this event.
  if (event.type == EventType::MouseDown) buttonsDown_ |= buttonBit(event.button);
  if (event.type == EventType::MouseUp) buttonsDown_ &= ~buttonBit(event.button);

  // Monitors may add or remove monitors: walk a copy, skipping ones removed meanwhile.
  const unsigned bit = maskOf(event.type);
  const auto monitors = monitors_;
  for (const Monitor& monitor : monitors) {
    if (!(monitor.mask & bit)) continue;
    // The copy still holds monitors removed by an earlier handler during this event, so each one
    // is checked against the live list by id.
    const bool live = std::any_of(monitors_.begin(), monitors_.end(), [&](const Monitor& m) { return m.id == monitor.id; });
    if (live && monitor.handler) monitor.handler(event);
  }
  if (!root_) return;

  switch (event.type) {
    case EventType::MouseDown: {
      View* hit = root_->hitTest(event.location);
      // A view that is not shared (a stack root) still gets the press, only not the capture.
      std::shared_ptr<View> target = hit ? hit->weak_from_this().lock() : nullptr;
      // With no shared target the capture is cleared, so drags from this press reach no view.
      capture_ = target;
      if (hit) focusForPress(*hit);
      if (hit) hit->mouseDown(event);
      break;
    }
    case EventType::MouseDragged:
      if (auto target = capture_.lock()) target->mouseDragged(event);
      break;
    case EventType::MouseUp:
      if (auto target = capture_.lock()) {
        // The capture is kept until every button is up. With left and right held, releasing right
        // still leaves drags going to the captured view.
        if (buttonsDown_ == 0) capture_.reset();
        target->mouseUp(event);
      }
      break;
    case EventType::MouseMoved:
    case EventType::Wheel: {
      View* hit = root_->hitTest(event.location);
      if (!hit) break;
      // Keep the view alive while it handles the event, when it is shared.
      const std::shared_ptr<View> keep = hit->weak_from_this().lock();
      if (event.type == EventType::Wheel) hit->wheel(event);
      else hit->mouseMoved(event);
      break;
    }
    case EventType::KeyDown:
    case EventType::KeyUp:
    case EventType::TextInput:
    case EventType::TextEditing: {
      std::shared_ptr<View> target = keyView_.lock();
      // Falls back to the root when the key view is gone, belongs to another host, or lies outside
      // this root.
      if (!target || target->host() != root_->host() || !target->isDescendantOf(root_.get())) target = root_;
      if (event.type == EventType::KeyDown && isFocusKey(event) && !target->handlesTabKey(event)) {
        // Shift+Tab moves backward. The key view never sees this Tab unless it claims it through
        // handlesTabKey.
        moveFocus((event.modifiers & kModifierShift) == 0);
        break;
      }
      if (event.type == EventType::KeyDown) target->keyDown(event);
      else if (event.type == EventType::KeyUp) target->keyUp(event);
      else if (event.type == EventType::TextInput) target->textInput(event);
      else target->textEditing(event);
      break;
    }
  }
}

}  // namespace platform::view
