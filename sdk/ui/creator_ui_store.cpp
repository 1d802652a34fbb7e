/*
 * Holds the UI's screens and widgets and the router that moves between them. Screens sit in
 * screens_ with their index as id, and widgets sit in widgets_ under the bitwise complement of
 * theirs, so the two kinds of id never share a sign. The router keeps a stack whose top becomes
 * currentScreen_ and is handed to onScreenOpen. Building, opening and closing run script listeners
 * that can open, close or replace screens, so methods copy the lists they walk and recheck with
 * isStanding afterwards. A script world's screens and callbacks can be set aside, restored or
 * released as a whole.
 */
#include "ui/creator_ui_store.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "ui/animation/view_animations.h"
#include "ui/appliers/ui_props.h"
#include "ui/decorations/view_decorations.h"
#include "ui/nodes/node_kinds.h"
#include "ui/screen/node_container.h"
#include "ui/screen/script_node.h"
#include "ui/screen/ui_screen.h"
#include "ui/screen/vlist_handlers.h"
#include "ui/screen/widget_host.h"
#include "ui/store_style.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {

// A display side in whole points: NaN, -1 or less as 0; 2^32 or more as the largest.
std::uint32_t displayPoints(float value) {
  // The negated test also catches NaN. Examples: 1920.7 gives 1920, 0.5 gives 0, and -3 and NaN
  // give 0.
  if (!(value > 0)) return 0;
  // Values of 2^32 and up would not fit the cast, so they saturate.
  if (value >= 4294967296.0f) return UINT32_MAX;
  return static_cast<std::uint32_t>(value);
}

ProtectedValue functionOrNone(JSContextRef context, JSValueRef value) {
  // Anything that is not a function becomes an empty value, so callers check the callback before
  // calling it.
  if (!value || !isFunction(context, value)) return {};
  return ProtectedValue(context, value);
}

}  // namespace

CreatorUIStore::CreatorUIStore() {
  // The newest store replaces any earlier one as active_.
  active_ = this;
  setMeasureFunc(measureFunc);
  UIProps::registerAll();
  setVListHandlers(vlSyncHandler, vlAdjustHandler, vlEdgeHandler);
  NodeContainer::registerClasses();
}

CreatorUIStore::~CreatorUIStore() {
  // Only tests ever end a store; its screens go with it.
  for (auto* list : {&screens_, &widgets_})
    for (const std::shared_ptr<UIScreen>& screen : *list)
      if (screen && screen->creatorUIStore == this && !screen->removed) screen->removeSelf();
  if (active_ == this) {
    active_ = nullptr;
    screens_.clear();
    widgets_.clear();
    widgetOverlayColors_.clear();
    canvasSurfaceNodes_.clear();
  }
}

// ---- Lookups ------------------------------------------------------------------------------

std::shared_ptr<UIScreen> CreatorUIStore::getScreen(std::int32_t screenId) {
  // Non-negative ids index screens_, and negative ones index widgets_ through their complement: 3
  // reads screens_[3], -1 reads widgets_[0] and -4 reads widgets_[3]; an id out of range gives
  // null.
  if (screenId >= 0) {
    const auto index = static_cast<std::size_t>(screenId);
    return index < screens_.size() ? screens_[index] : nullptr;
  }
  const auto index = static_cast<std::size_t>(~screenId);
  return index < widgets_.size() ? widgets_[index] : nullptr;
}

std::shared_ptr<UIScreen> CreatorUIStore::getNodeScreen(std::uint64_t nodePtr) {
  // Handle 0 is never a node.
  if (nodePtr == 0) return nullptr;
  UIScreen* screen = NodeTable::screenHolding(nodePtr);
  return screen ? screen->shared_from_this() : nullptr;
}

NodeProtocol* CreatorUIStore::getNode(std::uint64_t nodePtr) {
  UIScreen* screen = nodePtr ? NodeTable::screenHolding(nodePtr) : nullptr;
  return screen ? screen->nodes.find(nodePtr) : nullptr;
}

std::shared_ptr<NodeProtocol> CreatorUIStore::getNodeShared(std::uint64_t nodePtr) {
  UIScreen* screen = nodePtr ? NodeTable::screenHolding(nodePtr) : nullptr;
  return screen ? screen->nodes.findShared(nodePtr) : nullptr;
}

void CreatorUIStore::forgetHandle(std::uint64_t nodePtr) {
  // Dropping per-handle state keeps a later node given the same handle from inheriting a pressed
  // state, an overlay colour or animation state.
  pressedButtons.erase(nodePtr);
  widgetOverlayColors_.erase(nodePtr);
  ViewAnimations::forget(nodePtr);
}

void CreatorUIStore::registerCanvasSurfaceNode(std::int64_t surfaceId, const std::shared_ptr<NodeImageStyling>& node) {
  if (!node) return;
  // Held weakly, so this table does not keep a registered node alive.
  canvasSurfaceNodes_[surfaceId].push_back(node);
}

void CreatorUIStore::refreshCanvasSurface(std::int64_t surfaceId) {
  auto found = canvasSurfaceNodes_.find(surfaceId);
  if (found == canvasSurfaceNodes_.end()) return;
  // Expired entries are pruned on each refresh; when none are live, the surface's entry is erased.
  std::vector<std::shared_ptr<NodeImageStyling>> live;
  for (const auto& weak : found->second)
    if (auto node = weak.lock()) live.push_back(std::move(node));
  if (live.empty()) {
    canvasSurfaceNodes_.erase(found);
    return;
  }
  found->second.assign(live.begin(), live.end());
  // Refreshed from the local list, which keeps each node alive and stays valid if a refresh
  // changes the table.
  for (const auto& node : live) node->refreshCanvasSurface(surfaceId);
}

// ---- Screens --------------------------------------------------------------------------------

std::int32_t CreatorUIStore::pushScreen(std::shared_ptr<UIScreen> screen) {
  const auto id = static_cast<std::int32_t>(screens_.size());
  screens_.push_back(std::move(screen));
  return id;
}

std::int32_t CreatorUIStore::pushWidget(std::shared_ptr<UIScreen> screen) {
  const auto index = static_cast<std::int32_t>(widgets_.size());
  widgets_.push_back(std::move(screen));
  // The complement of the index: index 0 gives -1 and index 2 gives -3, so getScreen tells widgets
  // apart by sign.
  return ~index;
}

bool CreatorUIStore::isStanding(const std::shared_ptr<UIScreen>& screen) {
  // False once the screen has been removed, or once its id's slot holds another screen, as after
  // openScreen cleared the list and ids started over.
  return screen && !screen->removed && screen->screenId && getScreen(*screen->screenId) == screen;
}

bool CreatorUIStore::isOnRouterStack(const std::shared_ptr<UIScreen>& screen) const {
  return screen && std::find(navStack_.begin(), navStack_.end(), screen) != navStack_.end();
}

// Does not make the screen current; callers push it on the router stack and mount it.
std::shared_ptr<UIScreen> CreatorUIStore::buildScreen(JSContextRef context, JSValueRef node) {
  auto screen = std::make_shared<UIScreen>(*this);
  const std::int32_t id = pushScreen(screen);
  screen->build(id, context, node);
  // Script code run by the build (getters) may have closed or replaced the screen.
  if (!isStanding(screen)) {
    screen->removeSelf();
    return nullptr;
  }
  screen->invokeOnOpen();
  if (!isStanding(screen)) {
    screen->removeSelf();
    return nullptr;
  }
  return screen;
}

void CreatorUIStore::closeCoveredScreen(const std::shared_ptr<UIScreen>& covered) {
  // Off the router stack, a screen that no longer shows can never come back.
  if (!covered || covered == currentScreen_ || covered->removed || isOnRouterStack(covered)) return;
  covered->invokeOnClose();
  covered->removeSelf();
}

void CreatorUIStore::recreateView() {
  // Hands the current root's view to onScreenOpen; nothing happens without a root or a hook.
  if (currentScreen_ && currentScreen_->rootNode && onScreenOpen) onScreenOpen(currentScreen_->rootNode->viewPtr());
}

void CreatorUIStore::mountTop() {
  if (navStack_.empty()) return;
  currentScreen_ = navStack_.back();
  recreateView();
}

void CreatorUIStore::notifyRouterChange() {
  if (!navOnChange_ || navStack_.empty()) return;
  const ProtectedValue& top = navStack_.back()->nodeJS;
  if (!top) return;
  JSValueRef argument = top.value();
  // The listener receives the top screen's script node as its only argument.
  navOnChange_.call(std::span<const JSValueRef>(&argument, 1));
}

void CreatorUIStore::dismantleRouterStack() {
  // The stack is emptied before any screen is removed, so anything run by removeSelf already sees
  // no router stack; invokeOnClose is not called here.
  std::vector<std::shared_ptr<UIScreen>> stack = std::exchange(navStack_, {});
  for (const std::shared_ptr<UIScreen>& screen : stack) {
    if (screen == currentScreen_) currentScreen_.reset();
    screen->removeSelf();
  }
}

void CreatorUIStore::closeAllScreens() {
  // Close listeners may open screens again; a few rounds close those too.
  constexpr int kRounds = 8;
  for (int round = 0; round < kRounds; ++round) {
    // A round that closes nothing ends the loop early; otherwise at most kRounds rounds run.
    bool closed = false;
    if (std::shared_ptr<UIScreen> current = std::move(currentScreen_)) {
      if (!current->removed) {
        current->invokeOnClose();
        current->removeSelf();
      }
      closed = true;
    }
    if (!navStack_.empty()) {
      dismantleRouterStack();
      closed = true;
    }
    // Screens covered by a push, and screens still being built, leave with the rest; those of a
    // world set aside are not this world's to close.
    const std::vector<std::shared_ptr<UIScreen>> listed = screens_;
    for (const std::shared_ptr<UIScreen>& screen : listed) {
      if (screen->removed || isSetAside(screen)) continue;
      // Only screens that were shown hear their close listeners, but all of them are removed.
      if (screen->show) screen->invokeOnClose();
      screen->removeSelf();
      closed = true;
    }
    if (!closed) break;
  }
}

void CreatorUIStore::openScreen(JSContextRef context, JSValueRef node) {
  closeAllScreens();
  // Ids restart at 0 only when no listed screen could be shown any more.
  if (!currentScreen_ && navStack_.empty() &&
      std::all_of(screens_.begin(), screens_.end(), [](const auto& screen) { return screen->removed; }))
    screens_.clear();
  auto screen = std::make_shared<UIScreen>(*this);
  const std::int32_t id = pushScreen(screen);
  // Made current before the build, so script run during the build sees it as the current screen.
  currentScreen_ = screen;
  screen->build(id, context, node);
  // Script code run by the build (getters) may have closed or replaced the screen.
  if (currentScreen_ != screen || !isStanding(screen)) {
    if (!screen->removed) screen->removeSelf();
    // Clears currentScreen_ only if it still points here, which keeps a screen the build's script
    // opened in its place.
    if (currentScreen_ == screen) currentScreen_.reset();
    return;
  }
  screen->invokeOnOpen();
  // If an open listener replaced the screen, the view is left to whatever replaced it.
  if (currentScreen_ == screen) recreateView();
}

void CreatorUIStore::closeScreen() {
  if (currentScreen_) {
    std::shared_ptr<UIScreen> old = std::move(currentScreen_);
    old->invokeOnClose();
    old->removeSelf();
  }
  std::weak_ptr<CreatorUIStore> self = weak_from_this();
  // Posted even when there is no current screen; the weak self skips the hook when the store is
  // gone by then.
  platform::postToMain([self] {
    if (auto store = self.lock(); store && store->onScreenClose) store->onScreenClose();
  });
}

void CreatorUIStore::routerOpen(JSContextRef context, JSValueRef root, JSValueRef onChange, bool /*flag*/) {
  // With no router stack, a plain current screen is closed with its listeners before the router
  // takes over.
  if (navStack_.empty() && currentScreen_) {
    std::shared_ptr<UIScreen> old = std::move(currentScreen_);
    old->invokeOnClose();
    old->removeSelf();
  }
  dismantleRouterStack();
  navOnChange_ = functionOrNone(context, onChange);
  // The current screen counts as covered only when it is off the router stack, and it is closed
  // once the new root is mounted.
  const std::shared_ptr<UIScreen> covered = isOnRouterStack(currentScreen_) ? nullptr : currentScreen_;
  std::shared_ptr<UIScreen> screen = buildScreen(context, root);
  if (!screen) return;
  navStack_.push_back(screen);
  mountTop();
  closeCoveredScreen(covered);
  notifyRouterChange();
}

void CreatorUIStore::routerPush(JSContextRef context, JSValueRef node) {
  const std::shared_ptr<UIScreen> covered = isOnRouterStack(currentScreen_) ? nullptr : currentScreen_;
  std::shared_ptr<UIScreen> screen = buildScreen(context, node);
  if (!screen) return;
  navStack_.push_back(screen);
  screenTransition_ = 1;
  mountTop();
  closeCoveredScreen(covered);
  notifyRouterChange();
}

void CreatorUIStore::routerReplace(JSContextRef context, JSValueRef node) {
  std::shared_ptr<UIScreen> taken;
  if (!navStack_.empty()) {
    // Taken off before the build, so the old top is not on the stack while the new one is built.
    taken = navStack_.back();
    navStack_.pop_back();
  }
  const std::shared_ptr<UIScreen> covered = isOnRouterStack(currentScreen_) ? nullptr : currentScreen_;
  std::shared_ptr<UIScreen> screen = buildScreen(context, node);
  if (screen) {
    navStack_.push_back(screen);
    screenTransition_ = 1;
    mountTop();
  }
  // A replaced top that is no longer current and not elsewhere on the stack is removed here
  // without close listeners; closeCoveredScreen then skips it as removed.
  if (taken && taken != currentScreen_ && !isOnRouterStack(taken)) taken->removeSelf();
  // A failed build stops here, after the old top was handled, and sends no change notice.
  if (!screen) return;
  closeCoveredScreen(covered);
  notifyRouterChange();
}

void CreatorUIStore::routerPop(std::int64_t n) {
  if (navStack_.empty()) return;
  const std::int64_t top = static_cast<std::int64_t>(navStack_.size()) - 1;
  std::int64_t target = 0;
  if (n < 0) {
    // target is the index kept as the new top. With five screens (top 4): n = -1 keeps index 3, n
    // = -9 keeps index 0, n = 2 keeps index 2 and n = 0 returns to the root.
    target = n < -top ? 0 : top + n;
  } else if (n > 0) {
    target = std::min(top, n);
  }
  // Nothing is popped when the target is already the top, as for n = 4 or more with five screens.
  if (target >= top) return;
  while (static_cast<std::int64_t>(navStack_.size()) > target + 1) {
    std::shared_ptr<UIScreen> popped = navStack_.back();
    navStack_.pop_back();
    // Popped screens are removed without their close listeners.
    popped->removeSelf();
  }
  screenTransition_ = -1;
  mountTop();
  notifyRouterChange();
}

void CreatorUIStore::routerHide() {
  // Only posts onScreenClose; the router stack and the current screen stay as they are for
  // routerRestore.
  std::weak_ptr<CreatorUIStore> self = weak_from_this();
  platform::postToMain([self] {
    if (auto store = self.lock(); store && store->onScreenClose) store->onScreenClose();
  });
}

void CreatorUIStore::routerRestore() {
  // A screen closed while it was the top is gone for good: never show it again.
  while (!navStack_.empty() && navStack_.back()->removed) navStack_.pop_back();
  if (navStack_.empty()) return;
  currentScreen_ = navStack_.back();
  recreateView();
}

// ---- Widgets -------------------------------------------------------------------------------

void CreatorUIStore::showWidget(JSContextRef context, JSValueRef node) {
  JSObjectRef object = asObject(context, node);
  if (!object) return;
  // An object that is already a live node (shown as a widget or elsewhere) is left as it is.
  if (NodeTable::screenHolding(scriptNodeId(context, object))) return;

  auto screen = std::make_shared<UIScreen>(*this);
  screen->isWidget = true;
  const std::int32_t id = pushWidget(screen);
  screen->build(id, context, node);
  screen->show = true;
  // A build without a root leaves the widget listed in widgets_ but without a host.
  if (!screen->rootNode || !screen->rootNodePtr) return;

  // The host is keyed by the root node's handle, the same key overlayColor uses to find it.
  const std::uint64_t key = handleValue(screen->rootNodePtr);
  auto host = std::make_shared<WidgetHost>();
  if (JSObjectRef listeners = getIfNotEmpty(context, getProperty(context, object, "otl")))
    host->otl = ProtectedValue(context, listeners);
  // Recorded only when isLeftMouseDown is supplied; otherwise false.
  host->bornMidPress = isLeftMouseDown ? isLeftMouseDown() : false;
  // A colour set while the widget was being built, before its host existed, is applied now and
  // makes the host take taps.
  if (auto colour = widgetOverlayColors_.find(key); colour != widgetOverlayColors_.end()) {
    setBackgroundColor(*host, colour->second);
    host->interceptsTaps = true;
  }
  host->addSubview(screen->rootNode->viewPtr());
  widgetHosts[key] = host;
  widgetScreensById[key] = screen;
  if (onWidgetOpen) onWidgetOpen(host);
  // Frame and layout are skipped while either display side is zero.
  if (displayWidth_ != 0 && displayHeight_ != 0) {
    host->setFrame({0, 0, static_cast<double>(displayWidth_), static_cast<double>(displayHeight_)});
    screen->calculateLayout(static_cast<float>(displayWidth_), static_cast<float>(displayHeight_));
  }
}

void CreatorUIStore::hideWidget(JSContextRef context, JSValueRef node) {
  JSObjectRef object = asObject(context, node);
  const std::uint64_t key = scriptNodeId(context, object);
  if (key == 0) return;
  auto found = widgetScreensById.find(key);
  if (found == widgetScreensById.end()) return;
  // Copies: the host's hook drops the focus, whose blur listener may hide this widget again and
  // empty the tables under us.
  const std::shared_ptr<UIScreen> screen = found->second;
  std::shared_ptr<WidgetHost> host;
  if (auto entry = widgetHosts.find(key); entry != widgetHosts.end()) host = entry->second;
  if (host && onWidgetClose) onWidgetClose(host);
  screen->removeSelf();
  // A widget shown meanwhile may have been given the freed handle: its entries stay.
  if (auto entry = widgetScreensById.find(key); entry != widgetScreensById.end() && entry->second == screen) {
    widgetScreensById.erase(entry);
    widgetOverlayColors_.erase(key);
  }
  if (auto entry = widgetHosts.find(key); entry != widgetHosts.end() && entry->second == host) widgetHosts.erase(entry);
  // Zeroing the script node's _id makes a second hide return early at the zero key.
  setProperty(context, object, "_id", JSValueMakeNumber(context, 0));
}

void CreatorUIStore::layoutAllWidgets() {
  const std::uint32_t width = displayWidth_, height = displayHeight_;
  // A copy: layout listeners may show or hide widgets.
  const auto shown = widgetScreensById;
  for (const auto& [key, screen] : shown) {
    if (screen->removed) continue;
    auto host = widgetHosts.find(key);
    // Widgets without a host are skipped, and so are all widgets while either display side is
    // zero.
    if (host == widgetHosts.end() || width == 0 || height == 0) continue;
    host->second->setFrame({0, 0, static_cast<double>(width), static_cast<double>(height)});
    if (!screen->rootNodePtr) continue;
    screen->calculateLayout(static_cast<float>(width), static_cast<float>(height));
  }
}

std::string CreatorUIStore::getTextValue(std::uint64_t nodePtr) const {
  auto* value = dynamic_cast<NodeTextValue*>(getNode(nodePtr));
  // Empty for an unknown handle or for a node without a text value.
  return value ? value->textValue() : std::string();
}

// ---- Size and insets -----------------------------------------------------------------------

void CreatorUIStore::setSize(float width, float height) {
  displayWidth_ = displayPoints(width);
  displayHeight_ = displayPoints(height);
  // setConditionValue gets the clamped floats and the resize callback gets the raw ones, while
  // widget frames use the whole points.
  setConditionValue(nullptr, clampLayoutSize(width), clampLayoutSize(height));
  if (onResizeCallback_) {
    JSContextRef context = onResizeCallback_.context();
    const JSValueRef arguments[] = {JSValueMakeNumber(context, width), JSValueMakeNumber(context, height)};
    onResizeCallback_.call(arguments);
  }
}

void CreatorUIStore::setInsets(float top, float right, float bottom, float left) {
  const std::array<float, 4> insets = {top, right, bottom, left};
  bool changed = false;
  // The negated equality counts a NaN inset as changed on every call; passing the same insets
  // again skips the flush.
  for (std::size_t i = 0; i < 4; ++i) changed = changed || !(insets[i] == lastInsets_[i]);
  lastInsets_ = insets;
  setSafePaddings(nullptr, top, right, bottom, left);
  // Paddings are passed on every call, but the full flush runs only on a change.
  if (changed) flushAllNow();
}

void CreatorUIStore::flushAllNow() {
  // Copies: a listener called during a pass may open or close screens.
  for (const auto& list : {screens_, widgets_}) {
    for (const std::shared_ptr<UIScreen>& screen : list) {
      screen->drainPendingOps();
      screen->recalc();
    }
  }
}

// ---- Script callbacks ----------------------------------------------------------------------

void CreatorUIStore::setResizeCallback(JSContextRef context, JSValueRef callback) {
  onResizeCallback_ = functionOrNone(context, callback);
}

void CreatorUIStore::setTouchStartCallback(JSContextRef context, JSValueRef callback) {
  onTouchStartCallback_ = functionOrNone(context, callback);
}

void CreatorUIStore::setTouchEndCallback(JSContextRef context, JSValueRef callback) {
  onTouchEndCallback_ = functionOrNone(context, callback);
}

bool CreatorUIStore::isSetAside(const std::shared_ptr<UIScreen>& screen) const {
  // A removed screen never counts as set aside.
  return aside_ && screen && !screen->removed && screen->nodeJS.isIn(aside_->world);
}

void CreatorUIStore::setWorldAside(JSContextRef context) {
  if (context == nullptr) return;
  AsideWorld aside;
  aside.world = JSContextGetGlobalContext(context);
  const auto ofWorld = [this, context](const std::shared_ptr<UIScreen>& screen) {
    return screen && screen->creatorUIStore == this && screen->nodeJS.isIn(context);
  };
  // Only the current screen, router screens and callbacks created in this context move aside, and
  // those of other worlds stay. An earlier set-aside world is replaced.
  if (ofWorld(currentScreen_)) aside.currentScreen = std::move(currentScreen_);
  for (auto it = navStack_.begin(); it != navStack_.end();) {
    if (ofWorld(*it)) {
      aside.navStack.push_back(std::move(*it));
      it = navStack_.erase(it);
    } else {
      ++it;
    }
  }
  const auto take = [context](ProtectedValue& slot, ProtectedValue& into) {
    if (slot.isIn(context)) into = std::move(slot);
  };
  take(navOnChange_, aside.navOnChange);
  take(onResizeCallback_, aside.onResize);
  take(onTouchStartCallback_, aside.onTouchStart);
  take(onTouchEndCallback_, aside.onTouchEnd);
  aside_ = std::move(aside);
}

void CreatorUIStore::restoreWorld(JSContextRef context) {
  // Only the world that was set aside can be restored.
  if (!aside_ || context == nullptr || aside_->world != JSContextGetGlobalContext(context)) return;
  AsideWorld aside = std::move(*aside_);
  aside_.reset();
  // The failed world's own screens and callbacks were released before this; what is left of
  // another world's goes under the restored one.
  navStack_.insert(navStack_.end(), std::make_move_iterator(aside.navStack.begin()),
                   std::make_move_iterator(aside.navStack.end()));
  navOnChange_ = std::move(aside.navOnChange);
  onResizeCallback_ = std::move(aside.onResize);
  onTouchStartCallback_ = std::move(aside.onTouchStart);
  onTouchEndCallback_ = std::move(aside.onTouchEnd);
  // A set-aside current screen that was removed in the meantime is not shown; the top of the
  // merged stack is mounted instead.
  if (aside.currentScreen && !aside.currentScreen->removed) {
    currentScreen_ = std::move(aside.currentScreen);
    recreateView();
  } else if (!navStack_.empty()) {
    mountTop();
  }
}

void CreatorUIStore::releaseInputCallbacks(JSContextRef context) {
  // Callbacks of other worlds stay; when this is the world set aside, all of its held callbacks
  // are dropped as well.
  for (ProtectedValue* value : {&onResizeCallback_, &onTouchStartCallback_, &onTouchEndCallback_, &navOnChange_})
    if (value->isIn(context)) value->reset();
  if (aside_ && aside_->world == JSContextGetGlobalContext(context)) {
    for (ProtectedValue* value : {&aside_->onResize, &aside_->onTouchStart, &aside_->onTouchEnd, &aside_->navOnChange})
      value->reset();
  }
  trackHandlers.releaseWorld(context);
}

void CreatorUIStore::releaseScreens(JSContextRef context) {
  const auto ofWorld = [this, context](const std::shared_ptr<UIScreen>& screen) {
    return screen && screen->creatorUIStore == this && screen->nodeJS.isIn(context);
  };
  // onShow records whether the window may be showing a screen of this world, which decides below
  // whether the view must change.
  bool onShow = ofWorld(currentScreen_);
  if (onShow) currentScreen_.reset();
  if (aside_ && aside_->world == JSContextGetGlobalContext(context)) {
    // Set aside while the world after it started: its view is still in the window unless that
    // world showed a screen of its own.
    onShow = onShow || (aside_->currentScreen && !currentScreen_);
    aside_.reset();
  }
  std::erase_if(navStack_, ofWorld);
  // A copy: a node view forgotten here may let go of others.
  const std::vector<std::shared_ptr<UIScreen>> listed = screens_;
  for (const std::shared_ptr<UIScreen>& screen : listed)
    if (!screen->removed && ofWorld(screen)) screen->removeSelf();
  if (!onShow) return;
  // If this world's screen was showing, the next router top takes its place; otherwise
  // onScreenClose is called.
  if (!navStack_.empty()) {
    mountTop();
  } else if (onScreenClose) {
    onScreenClose();
  }
}

// ---- SceneManager --------------------------------------------------------------------------

void CreatorUIStore::onOpenScene() {
  if (openScene) openScene();
}

void CreatorUIStore::onCloseScene() {
  if (closeScene) closeScene();
}

}  // namespace vantrel
