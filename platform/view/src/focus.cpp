// Key focus of an event dispatcher: which view takes keys and text, moved by presses and Tab.

#include "platform/view/event_dispatcher.h"

#include <algorithm>
#include <vector>

namespace platform::view {

namespace {

// Every live dispatcher, so that a view leaving its tree can let go of the focus wherever it
// has it. Main thread only, like the views.
std::vector<EventDispatcher*>& dispatchers() {
  static std::vector<EventDispatcher*> list;
  return list;
}

// Whether the view can take focus now: it accepts it, and neither it nor an ancestor below
// `root` is hidden or refuses interaction.
bool canFocus(const View& view, const View* root) {
  if (!view.acceptsKeyFocus()) return false;
  for (const View* v = &view; v; v = v->superview()) {
    if (v->isHidden() || !v->isUserInteractionEnabled()) return false;
    if (v == root) return true;
  }
  return false;
}

void collectFocusable(View& view, const View* root, std::vector<View*>& out) {
  if (view.isHidden() || !view.isUserInteractionEnabled()) return;
  if (canFocus(view, root)) out.push_back(&view);
  for (const auto& child : view.subviews()) collectFocusable(*child, root, out);
}

}  // namespace

void EventDispatcher::registerDispatcher(EventDispatcher* dispatcher) { dispatchers().push_back(dispatcher); }

void EventDispatcher::unregisterDispatcher(EventDispatcher* dispatcher) {
  auto& list = dispatchers();
  list.erase(std::remove(list.begin(), list.end(), dispatcher), list.end());
}

void EventDispatcher::setKeyView(const std::shared_ptr<View>& view) {
  std::shared_ptr<View> old = keyView_.lock();
  if (old == view) return;
  keyView_ = view;
  if (old) old->didLoseKeyFocus();
  // The old view's handler may have moved the focus elsewhere already.
  if (view && keyView_.lock() == view) view->didGainKeyFocus();
}

bool EventDispatcher::moveFocus(bool forward) {
  if (!root_) return false;
  std::vector<View*> order;
  collectFocusable(*root_, root_.get(), order);
  if (order.empty()) return false;
  const std::shared_ptr<View> current = keyView_.lock();
  auto at = std::find(order.begin(), order.end(), current.get());
  std::size_t next;
  if (at == order.end()) {
    next = forward ? 0 : order.size() - 1;
  } else {
    const std::size_t index = static_cast<std::size_t>(at - order.begin());
    next = forward ? (index + 1) % order.size() : (index + order.size() - 1) % order.size();
  }
  std::shared_ptr<View> target = order[next]->weak_from_this().lock();
  if (!target) return false;
  setKeyView(target);
  return true;
}

View* EventDispatcher::textInputView() const {
  View* key = keyView();
  if (!key || !root_ || !key->isDescendantOf(root_.get()) || !key->wantsTextInput()) return nullptr;
  return key;
}

void EventDispatcher::viewWillLeaveTree(View& view) {
  const auto list = dispatchers();  // a focus handler may make or drop dispatchers
  for (EventDispatcher* dispatcher : list) {
    if (std::find(dispatchers().begin(), dispatchers().end(), dispatcher) == dispatchers().end()) continue;
    const std::shared_ptr<View> key = dispatcher->keyView_.lock();
    if (key && key->isDescendantOf(&view)) dispatcher->setKeyView(nullptr);
  }
}

bool EventDispatcher::isFocusKey(const Event& event) {
  return event.keyName == "Tab" && (event.modifiers & (kModifierAlt | kModifierMeta)) == 0;
}

void EventDispatcher::focusForPress(View& hit) {
  for (View* v = &hit; v; v = v->superview()) {
    if (!v->acceptsKeyFocus()) continue;
    if (std::shared_ptr<View> view = v->weak_from_this().lock()) setKeyView(view);
    return;
  }
}

}  // namespace platform::view
