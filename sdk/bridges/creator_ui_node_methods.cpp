// `_creatorUI` node calls: updates, source rectangles, inline styles and classes, queries, tree
// edits and animations.

#include "bridges/creator_ui_args.h"
#include "bridges/creator_ui_handler.h"

#include "engine/protected_value.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "ui/animation/view_animations.h"
#include "ui/apply_style.h"
#include "ui/creator_ui_store.h"
#include "ui/decorations/node_animation.h"
#include "ui/nodes/node_kinds.h"
#include "ui/screen/bridge_abilities.h"
#include "ui/screen/node_watch.h"
#include "ui/screen/ui_screen.h"

#include <array>

namespace vantrel {

using creator_ui::handleArg;
using creator_ui::int64Arg;

namespace {

// The node's screen, when the screen's table holds the node.
std::shared_ptr<UIScreen> registeredScreen(std::uint64_t node) {
  // A screen is returned only when both the lookup finds one and that screen's table still lists
  // the handle; otherwise callers get null and do nothing.
  auto screen = CreatorUIStore::getNodeScreen(node);
  return screen && screen->nodes.contains(node) ? screen : nullptr;
}

// The update goes to the node the handle names now, a turn later: a node removed meanwhile takes
// nothing, and neither does a new node that the core gave the freed handle.
void updateNodeLater(std::uint64_t node, std::string name, ProtectedValue value) {
  // Only a weak pointer goes into the task, so a pending update does not keep the node alive; a
  // node already gone now means nothing is posted.
  std::weak_ptr<NodeProtocol> target = CreatorUIStore::getNodeShared(node);
  if (target.expired()) return;
  platform::postToMain([node, target, name = std::move(name), value = std::move(value)] {
    JSContextRef context = value.context();
    // The value is protected in its script world; if that world has been released by the time the
    // task runs, the update is dropped.
    if (!context || isWorldReleased(context)) return;
    std::shared_ptr<NodeProtocol> view = target.lock();
    // The handle is looked up again and compared with the locked pointer: if the core gave a freed
    // handle to a new node, getNode returns that node, the pointers differ and the update is
    // dropped.
    if (view && CreatorUIStore::getNode(node) == view.get()) view->updateNode(context, name, value.value());
  });
}

void setSourceRectLater(CreatorUIStore& store, std::uint64_t node, platform::view::Rect rect) {
  std::weak_ptr<NodeProtocol> target = CreatorUIStore::getNodeShared(node);
  if (target.expired()) return;
  // The store is captured by reference, so it has to outlive the posted task.
  platform::postToMain([&store, node, target, rect] {
    std::shared_ptr<NodeProtocol> view = target.lock();
    // Only nodes that implement NodeSourceRectangle take a rectangle; any other kind, or a new
    // node under the same handle, stops here.
    auto* image = dynamic_cast<NodeSourceRectangle*>(view.get());
    if (!image || CreatorUIStore::getNode(node) != view.get()) return;
    const std::optional<platform::view::Rect> previous = image->sourceRect();
    image->setSourceRect(rect);
    CUINodeRef handle = handleFromValue(node);
    // Only a size change counts: going from (0, 0, 100, 50) to (10, 10, 100, 50) keeps width and
    // height, so nothing is remeasured; a first rectangle always counts as a change.
    const bool resized = !previous || previous->width != rect.width || previous->height != rect.height;
    // Layout is marked dirty only for a node with a measure function, a changed size and a shown
    // view; in every other case the rectangle is just stored.
    if (!nodeHasMeasure(handle) || !resized || !view->show()) return;
    markNodeDirty(handle);
    // The node's own screen schedules the flush when one is known; otherwise the store's current
    // screen does, if there is one.
    if (auto screen = CreatorUIStore::getNodeScreen(node))
      screen->scheduleFlush();
    else if (store.currentScreen())
      store.currentScreen()->scheduleFlush();
  });
}

// A number, text or Boolean (as 1 or 0) goes on the inline layer; other values apply nothing.
void updateStyle(std::uint64_t node, const std::string& name, JSContextRef context, JSValueRef value) {
  auto screen = registeredScreen(node);
  if (!screen) return;
  // Booleans become numbers, so updateStyle(node, name, true) applies 1 and false applies 0.
  if (JSValueIsBoolean(context, value)) {
    applyStyle(kInlineStyleLayer, handleFromValue(node), name, context,
               JSValueMakeNumber(context, JSValueToBoolean(context, value) ? 1 : 0));
  } else if (JSValueIsNumber(context, value) || JSValueIsString(context, value)) {
    applyStyle(kInlineStyleLayer, handleFromValue(node), name, context, value);
  }
  // The flush runs even when the value was of another type and nothing was applied.
  screen->performFlush();
}

void mergeStyle(std::uint64_t node, JSContextRef context, JSValueRef style) {
  // The watch stands in for the raw handle throughout, so each step can check that the node still
  // exists after script code has run.
  const NodeWatch watch(node);
  if (!watch.alive() || !style || !JSValueIsObject(context, style)) return;
  JSObjectRef object = JSValueToObject(context, style, nullptr);
  JSPropertyNameArrayRef names = JSObjectCopyPropertyNames(context, object);
  const size_t count = JSPropertyNameArrayGetCount(names);
  for (size_t i = 0; i < count; ++i) {
    JSStringRef name = JSPropertyNameArrayGetNameAtIndex(names, i);
    const std::string key = toUtf8(name);
    // styleEntry reads the entry and may run a getter; a null result skips that key, and a false
    // result from applyStyle ends the whole merge.
    JSValueRef value = styleEntry(context, object, name);
    // Getters (here and inside nested objects) may remove the node: its layout node goes with it.
    if (value && !applyStyle(kInlineStyleLayer, watch, key, context, value)) break;
    // This check runs after every entry, including skipped ones, because reading the value alone
    // may have removed the node.
    if (!watch.alive()) break;
  }
  // The name array is released on every path, including after a break.
  JSPropertyNameArrayRelease(names);
  // The entries may have removed the node's screen; flush the one that holds it now.
  if (watch.alive())
    if (auto current = registeredScreen(node)) current->performFlush();
}

void flushScreenOf(std::uint64_t node) {
  if (auto screen = CreatorUIStore::getNodeScreen(node)) screen->performFlush();
}

// A button with a transition switches the class inside a view animation of that duration.
void setClass(std::uint64_t node, const std::string& className, bool on) {
  NodeProtocol* view = CreatorUIStore::getNode(node);
  // Handle 0 is refused even when the store returns a view for it.
  if (!view || node == 0) return;
  CUINodeRef handle = handleFromValue(node);
  // The class's layer, named with a leading "$", is fetched before any switch; its result is not
  // used here.
  getLayer(handle, ("$" + className).c_str());
  auto* transition = dynamic_cast<NodeTransition*>(view);
  // A node that is not a NodeTransition gets duration 0 and switches at once.
  const double duration = transition ? transition->duration() : 0;
  // A transition of 0.3, for example, gives 0.3 > 0, so the switch happens inside
  // NodeAnimation::run with that duration, and this call returns before anything changes.
  if (duration > 0) {
    // The change runs later: on this node only, never on a new one given its handle.
    std::weak_ptr<NodeProtocol> target = CreatorUIStore::getNodeShared(node);
    NodeAnimation::run(duration, 0, [node, target, className, on] {
      const std::shared_ptr<NodeProtocol> held = target.lock();
      if (!held || CreatorUIStore::getNode(node) != held.get()) return;
      setNodeClass(handleFromValue(node), className.c_str(), on);
      // The screen is looked up again inside the callback, because it may have changed before the
      // animation ran.
      flushScreenOf(node);
    });
    return;
  }
  // Without a transition, the class switches now and the node's screen, if any, flushes at once.
  setNodeClass(handle, className.c_str(), on);
  flushScreenOf(node);
}

// The view's rectangle in its window's content area, top-left origin; null without a window.
JSValueRef boundingClientRect(JSContextRef context, std::uint64_t node) {
  NodeProtocol* view = CreatorUIStore::getNode(node);
  if (!view) return JSValueMakeNull(context);
  platform::view::View& v = view->view();
  // A view without a host has no window to measure against, so the result is null.
  if (!v.host()) return JSValueMakeNull(context);
  const platform::view::Rect bounds = v.bounds();
  // Only the origin is converted to window coordinates; width and height come straight from
  // bounds.
  const platform::view::Point origin = v.convertToWindow({bounds.x, bounds.y});
  const std::array<JSValueRef, 4> values{JSValueMakeNumber(context, origin.x), JSValueMakeNumber(context, origin.y),
                                         JSValueMakeNumber(context, bounds.width),
                                         JSValueMakeNumber(context, bounds.height)};
  // The result is the array [x, y, width, height], for example [20, 40, 100, 30].
  return JSObjectMakeArray(context, values.size(), values.data(), nullptr);
}

void insertNode(JSContextRef context, std::int64_t index, std::uint64_t parent, JSValueRef node) {
  auto screen = registeredScreen(parent);
  if (!screen) return;
  // Outside 0 ... the parent's child count there is no place to put it.
  const auto* children = screen->childrenOf(handleFromValue(parent));
  // A parent with no children list counts as having 0 children, so only index 0 passes; with 3
  // children, indexes 0 to 3 pass and -1 or 4 is dropped.
  const std::int64_t count = children ? static_cast<std::int64_t>(children->size()) : 0;
  if (index < 0 || index > count) return;
  screen->insertNode(context, index, handleFromValue(parent), node);
}

void removeNode(JSContextRef context, std::uint64_t parent, JSValueRef node) {
  // Nothing happens when the parent is not on a registered screen.
  if (auto screen = registeredScreen(parent)) screen->removeNode(context, handleFromValue(parent), node);
}

void setContent(JSContextRef context, std::uint64_t node, JSValueRef oldChildren, JSValueRef newChildren) {
  auto screen = registeredScreen(node);
  if (!screen) return;
  // Held: reading the children arrays runs script code, which may remove the node.
  const std::shared_ptr<NodeProtocol> view = screen->nodes.findShared(node);
  screen->removeAllChildren(context, *view, oldChildren);
  // Removing may have forgotten the node itself (it was listed among its own children).
  if (screen->node(handleFromValue(node)) == view.get()) screen->addNodesToParent(context, *view, newChildren, false);
}

}  // namespace

void CreatorUIHandler::addNodeMethods() {
  using H = CreatorUIHandler;
  // Returns at once; the value is protected so that it survives until the posted update runs.
  scriptClass_.method("updateNode", [](H&, const ScriptCall& call) {
    updateNodeLater(handleArg(call, 0), call.text(1), ProtectedValue(call.context(), call.arg(2)));
    return call.undefined();
  });
  scriptClass_.method("setSourceRect", [](H& h, const ScriptCall& call) {
    // Each coordinate is rounded to float precision and widened back, so 0.1 becomes
    // 0.10000000149011612.
    const auto f = [&](size_t i) { return static_cast<double>(static_cast<float>(call.number(i))); };
    setSourceRectLater(h.store_, handleArg(call, 0), {f(1), f(2), f(3), f(4)});
    return call.undefined();
  });
  scriptClass_.method("refreshCanvasSurface", [](H&, const ScriptCall& call) {
    const std::int64_t surfaceId = int64Arg(call, 0);
    // The refresh itself runs on the main thread.
    platform::runOnMain([surfaceId] { CreatorUIStore::refreshCanvasSurface(surfaceId); });
    return call.undefined();
  });
  scriptClass_.method("updateStyle", [](H&, const ScriptCall& call) {
    updateStyle(handleArg(call, 0), call.text(1), call.context(), call.arg(2));
    return call.undefined();
  });
  scriptClass_.method("mergeStyle", [](H&, const ScriptCall& call) {
    mergeStyle(handleArg(call, 0), call.context(), call.arg(1));
    return call.undefined();
  });
  scriptClass_.method("setClass", [](H&, const ScriptCall& call) {
    setClass(handleArg(call, 0), call.text(1), call.boolean(2));
    return call.undefined();
  });
  scriptClass_.method("getDisplaySize", [](H& h, const ScriptCall& call) -> JSValueRef {
    // The display size comes back as [width, height] in points.
    const std::array<JSValueRef, 2> size{JSValueMakeNumber(call.context(), h.store_.displayWidthPoints()),
                                         JSValueMakeNumber(call.context(), h.store_.displayHeightPoints())};
    return JSObjectMakeArray(call.context(), size.size(), size.data(), nullptr);
  });
  scriptClass_.method("isButtonPressed", [](H& h, const ScriptCall& call) {
    // True only while the handle is in the store's set of pressed buttons.
    return call.result(h.store_.pressedButtons.count(handleArg(call, 0)) != 0);
  });
  scriptClass_.method("getTextValue", [](H& h, const ScriptCall& call) {
    return call.result(std::string_view(h.store_.getTextValue(handleArg(call, 0))));
  });
  scriptClass_.method("getBoundingClientRect", [](H&, const ScriptCall& call) {
    return boundingClientRect(call.context(), handleArg(call, 0));
  });
  scriptClass_.method("insertNode", [](H&, const ScriptCall& call) {
    insertNode(call.context(), int64Arg(call, 0), handleArg(call, 1), call.arg(2));
    return call.undefined();
  });
  scriptClass_.method("removeNode", [](H&, const ScriptCall& call) {
    removeNode(call.context(), handleArg(call, 0), call.arg(1));
    return call.undefined();
  });
  scriptClass_.method("setContent", [](H&, const ScriptCall& call) {
    setContent(call.context(), handleArg(call, 0), call.arg(1), call.arg(2));
    return call.undefined();
  });
  scriptClass_.method("animateFrom", [](H&, const ScriptCall& call) {
    // The handle and the script argument are passed to ViewAnimations unchanged; the same holds
    // for animateTo.
    ViewAnimations::animateFrom(handleArg(call, 0), call.context(), call.arg(1));
    return call.undefined();
  });
  scriptClass_.method("animateTo", [](H&, const ScriptCall& call) {
    ViewAnimations::animateTo(handleArg(call, 0), call.context(), call.arg(1));
    return call.undefined();
  });
}

}  // namespace vantrel
