// The UI store's self-test hooks: they drive drags, typing, scrolling, widget dismissal and
// clicks the way the mouse and keyboard would.

#include "ui/creator_ui_store.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "ui/screen/ui_screen.h"
#include "ui/screen/widget_host.h"
#include "ui/touch/self_test_abilities.h"

#include <array>
#include <tuple>

namespace vantrel {

namespace {

// Pointer ids for synthesized drags; the two differ so that a GL drag and a screen drag are
// tracked under separate entries in trackHandlers.
constexpr std::int64_t kGLPointer = 0;
constexpr std::int64_t kScreenDragPointer = 2000;

// The first view of the screen, in build order, with the ability and passing `accept`.
template <class Ability, class Accept>
std::pair<std::uint64_t, Ability*> firstWith(const UIScreen& screen, Accept accept) {
  for (const auto& [handle, node] : screen.nodes)
    if (auto* ability = dynamic_cast<Ability*>(node.get()); ability && accept(handle, *ability))
      return {handle, ability};
  // Handle 0 and a null pointer when no node qualifies.
  return {0, nullptr};
}

}  // namespace

// Sends ten evenly spaced moves and then the end; no touch start is sent here. Example: from (0,0)
// to (100,50) the moves pass through (10,5) and (20,10) up to (100,50), and the touch then ends at
// (100,50).
void CreatorUIStore::runDragPath(std::int64_t pointerId, platform::view::Point from, platform::view::Point to) {
  for (int step = 1; step <= 10; ++step) {
    const double f = step / 10.0;
    onTouchMove(pointerId, {from.x + (to.x - from.x) * f, from.y + (to.y - from.y) * f});
  }
  onTouchEnd(pointerId, to);
}

bool CreatorUIStore::debugDragGL(double fromX, double fromY, double toX, double toY) {
  // Without a script touch-start callback, no events are sent at all.
  if (!onTouchStartCallback_) return false;
  JSContextRef context = onTouchStartCallback_.context();
  const std::array<JSValueRef, 4> arguments{JSValueMakeNumber(context, kGLPointer), JSValueMakeNumber(context, fromX),
                                            JSValueMakeNumber(context, fromY), JSValueMakeNumber(context, 0)};
  // The callback may replace itself; keep it alive through the call.
  const ProtectedValue callback = onTouchStartCallback_;
  // The callback gets the pointer, x, y and 0; whatever it returns becomes the tracked handler for
  // that pointer.
  if (JSValueRef result = callback.call(arguments)) trackHandlers.start(kGLPointer, context, result, {fromX, fromY});
  // Read before the path runs, so the answer reports whether the start found a handler; the drag
  // runs either way.
  const bool found = trackHandlers.has(kGLPointer);
  runDragPath(kGLPointer, {fromX, fromY}, {toX, toY});
  return found;
}

bool CreatorUIStore::debugScreenDrag(double fromX, double fromY, double toX, double toY) {
  const std::shared_ptr<UIScreen> screen = currentScreen_;
  if (!screen || !screen->nodeJS.object()) return false;
  JSContextRef context = screen->nodeJS.context();
  // A released script world takes no calls.
  if (isWorldReleased(context)) return false;
  JSObjectRef node = screen->nodeJS.object();
  JSValueRef method = getProperty(context, node, "_emitTouchStart");
  if (method && isFunction(context, method)) {
    const std::array<JSValueRef, 3> arguments{JSValueMakeNumber(context, kScreenDragPointer),
                                              JSValueMakeNumber(context, fromX), JSValueMakeNumber(context, fromY)};
    // Called with the screen's script node as this; when the method is missing, the drag still
    // runs with nothing tracked.
    if (JSValueRef result = callFunction(context, JSValueToObject(context, method, nullptr), node, arguments))
      trackHandlers.start(kScreenDragPointer, context, result, {fromX, fromY});
  }
  const bool found = trackHandlers.has(kScreenDragPointer);
  runDragPath(kScreenDragPointer, {fromX, fromY}, {toX, toY});
  return found;
}

std::optional<std::string> CreatorUIStore::debugTypeFirstInput(const std::string& text) {
  const std::shared_ptr<UIScreen> screen = currentScreen_;
  if (!screen) return std::nullopt;
  auto isInput = [](std::uint64_t, NodeTypable& node) { return !node.isTextArea(); };
  // Inputs with change listeners first: those are the ones a test means.
  auto [handle, input] = firstWith<NodeTypable>(
      *screen, [](std::uint64_t, NodeTypable& node) { return !node.isTextArea() && node.hasChangeListeners(); });
  // Fallbacks: any single-line input first, then a text area.
  if (!input) std::tie(handle, input) = firstWith<NodeTypable>(*screen, isInput);
  if (!input)
    std::tie(handle, input) =
        firstWith<NodeTypable>(*screen, [](std::uint64_t, NodeTypable& node) { return node.isTextArea(); });
  if (!input) return std::nullopt;
  input->debugType(text);
  // The answer is the node's text after typing, as getTextValue reads it.
  return getTextValue(handle);
}

std::optional<double> CreatorUIStore::debugScrollFirst(double y) {
  const std::shared_ptr<UIScreen> screen = currentScreen_;
  if (!screen) return std::nullopt;
  auto [handle, scrollable] = firstWith<NodeDebugScroll>(*screen, [](std::uint64_t, NodeDebugScroll&) { return true; });
  (void)handle;
  if (!scrollable) return std::nullopt;
  return scrollable->debugScroll(y);
}

bool CreatorUIStore::debugDismissFirstWidget() {
  if (widgetHosts.empty()) return false;
  // The first host in widgetHosts' iteration order; only that one is tried.
  const std::shared_ptr<WidgetHost> host = widgetHosts.begin()->second;
  if (!host || !host->otl) return false;
  JSContextRef context = host->otl.context();
  // Nothing is called for a released world or an empty otl value.
  if (isWorldReleased(context) || !getIfNotEmpty(context, host->otl.value())) return false;
  // A copy keeps the listeners alive if they hide the widget and drop its host.
  const ProtectedValue listeners = host->otl;
  call_list(context, listeners.value(), {});
  // True once the listeners have been called, whatever they did.
  return true;
}

bool CreatorUIStore::debugClickFirstButton() {
  const std::shared_ptr<UIScreen> screen = currentScreen_;
  if (!screen) return false;
  auto [handle, button] = firstWith<NodeClickable>(*screen, [](std::uint64_t, NodeClickable&) { return true; });
  (void)handle;
  if (!button) return false;
  // Clicks the first clickable node directly, without touch events.
  button->emitClick();
  return true;
}

}  // namespace vantrel
