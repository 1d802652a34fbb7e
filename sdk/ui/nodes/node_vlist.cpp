#include "ui/nodes/node_vlist.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "ui/nodes/node_factory.h"
#include "ui/screen/node_watch.h"
#include "ui/screen/script_node.h"
#include "ui/screen/ui_screen.h"

#include <array>
#include <cmath>
#include <vector>

namespace vantrel {

namespace pv = platform::view;

namespace {

// Keys past this many are not read (a sparse array may claim billions).
constexpr std::int32_t kMaxKeys = 1 << 20;

float numberOr(JSContextRef context, JSObjectRef object, const char* name, float fallback) {
  JSValueRef value = getProperty(context, object, name);
  if (!value || !JSValueIsNumber(context, value)) return fallback;
  return static_cast<float>(JSValueToNumber(context, value, nullptr));
}

// Every element as the script prints it; none when the value is not an array or an element has
// no text form.
std::optional<std::vector<std::string>> keyTexts(JSContextRef context, JSValueRef value) {
  if (!value || !JSValueIsArray(context, value)) return std::nullopt;
  JSObjectRef array = asObject(context, value);
  const std::int32_t length = toInt32(context, getProperty(context, array, "length"));
  if (length < 0 || length > kMaxKeys) return std::nullopt;
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(length));
  for (std::int32_t i = 0; i < length; ++i) {
    auto text = toTextIfConvertible(context, JSObjectGetPropertyAtIndex(context, array, static_cast<unsigned>(i), nullptr));
    if (!text) return std::nullopt;
    keys.push_back(std::move(*text));
  }
  return keys;
}

JSValueRef textArray(JSContextRef context, const char** keys, std::int32_t count) {
  std::vector<JSValueRef> values;
  for (std::int32_t i = 0; i < count; ++i) values.push_back(makeText(context, keys[i] ? keys[i] : ""));
  return JSObjectMakeArray(context, values.size(), values.data(), nullptr);
}

// The frames of an item's views: the item object and every object in its "children".
void applyItemFrames(UIScreen& screen, JSContextRef context, JSObjectRef object, int depth) {
  if (!object || depth > kMaxNodeDepth) return;
  const std::uint64_t id = scriptNodeId(context, object);
  if (id == 0) return;
  // Held: its layout listeners may remove it.
  if (std::shared_ptr<NodeProtocol> view = screen.nodes.findShared(id); view && view->show()) view->applyFrame();
  forEachChildObject(context, object, [&](JSObjectRef child) { applyItemFrames(screen, context, child, depth + 1); });
}

}  // namespace

NodeVList::NodeVList(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                     CreatorUIStore* store)
    : NodeScrollable(std::move(type), nodePtr, context, nodeObject, store) {}

NodeVList::~NodeVList() = default;

void NodeVList::didBuild(UIScreen& screen) {
  ownerScreen_ = screen.weak_from_this();
  JSContextRef context = nodeJS_.context();
  JSObjectRef node = nodeJS_.object();
  const float overscan = node ? numberOr(context, node, "_overscan", -1) : -1;
  const float startThreshold = node ? numberOr(context, node, "_startThreshold", 0) : 0;
  const float endThreshold = node ? numberOr(context, node, "_endThreshold", 0) : 0;
  JSValueRef inverted = node ? getProperty(context, node, "_inverted") : nullptr;
  // The reads may have run script code that forgot the list and freed its layout node.
  if (!show()) return;
  vlistInit(nodePtr(), inverted && JSValueToBoolean(context, inverted), overscan, startThreshold, endThreshold);
  registered_ = true;
  setScrollAxis(1);
  if (!node) return;
  JSValueRef keys = getProperty(context, node, "_keys");
  if (!getIfNotEmpty(context, keys)) return;
  // Keys and estimates that do not pair up, one number per key, are refused whole.
  auto texts = keyTexts(context, keys);
  auto estimates = toFloats(context, getProperty(context, node, "_estimates"));
  if (!texts || !estimates || texts->size() != estimates->size() || !live()) return;
  std::vector<const char*> pointers;
  for (const std::string& key : *texts) pointers.push_back(key.c_str());
  const std::shared_ptr<pv::View> keep = shared_from_this();
  vlistSetKeys(nodePtr(), pointers.data(), estimates->data(), static_cast<std::int32_t>(pointers.size()));
}

void NodeVList::unmount(const std::string& key) {
  auto found = items_.find(key);
  if (found == items_.end()) return;
  Item item = std::move(found->second);
  items_.erase(found);
  item.wrapper->removeFromSuperview();
  // No script code runs until the core has let the item go; the item's object loses its ids last.
  std::shared_ptr<UIScreen> screen = ownerScreen_.lock();
  if (screen) screen->forgetNode(item.handle);
  if (registered_) vlistItemUnmounted(nodePtr(), key.c_str());
  if (screen && item.subtreeJS) screen->clearIdsLater(item.subtreeJS.context(), item.subtreeJS.object());
}

void NodeVList::nodeWillBeForgotten() {
  if (!registered_) return;
  // Unmounting forgets nodes; the list stays alive for it, its state stays until the end.
  const std::shared_ptr<pv::View> keep = shared_from_this();
  // The core frees the item roots with the list (after a sync or item layout under way), not one
  // by one here: a frame walk may be inside one of them.
  registered_ = false;
  while (!items_.empty()) {
    const std::string key = items_.begin()->first;  // a copy: unmount erases the map's own
    unmount(key);
  }
  if (mounting_ > 0) {
    freePending_ = true;
    return;
  }
  vlistFree(nodePtr());
}

void NodeVList::sync(const char** unmountKeys, std::int32_t unmountCount, const char** mountKeys,
                     std::int32_t mountCount) {
  if (!live()) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  std::vector<std::string> removed, added;
  for (std::int32_t i = 0; i < unmountCount; ++i) removed.emplace_back(unmountKeys[i] ? unmountKeys[i] : "");
  for (std::int32_t i = 0; i < mountCount; ++i) added.emplace_back(mountKeys[i] ? mountKeys[i] : "");
  for (const std::string& key : removed) unmount(key);

  JSContextRef context = nodeJS_.context();
  JSObjectRef node = nodeJS_.object();
  if (context && node && !isWorldReleased(context)) {
    JSValueRef method = getProperty(context, node, "_syncWindow");
    if (method && isFunction(context, method)) {
      std::vector<const char*> r, a;
      for (const auto& key : removed) r.push_back(key.c_str());
      for (const auto& key : added) a.push_back(key.c_str());
      const std::array<JSValueRef, 2> arguments{textArray(context, r.data(), static_cast<std::int32_t>(r.size())),
                                                textArray(context, a.data(), static_cast<std::int32_t>(a.size()))};
      const ProtectedValue hold = nodeJS_;
      const bool outer = syncing_;
      syncing_ = true;
      callFunction(context, JSValueToObject(context, method, nullptr), node, arguments);
      syncing_ = outer;
    }
  }
  // The call may have removed the list or closed its screen.
  if (live()) refresh();
}

void NodeVList::adjust(float offset) {
  if (live()) pendingScrollY_ = offset;
}

void NodeVList::edge(bool atEnd) {
  if (!live()) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  dispatchListeners(atEnd ? "erl" : "strl", {});
}

void NodeVList::mount(JSContextRef context, const std::string& key, JSValueRef value) {
  auto screen = ownerScreen_.lock();
  JSObjectRef object = asObject(context, value);
  if (!screen || screen->removed || !object || !live()) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  // A key mounted again replaces its item: the earlier views, nodes and layout root go. The old
  // item's ids are cleared then, which may run script code that removes the list.
  unmount(key);
  if (screen->removed || !live()) return;
  CUINodeRef root = vlistCreateItemRoot(nodePtr(), key.c_str());
  if (!root) return;
  // Building and laying out the item run script code, which may remove the list: its core state
  // is then freed when the outermost mount is done with the item's layout nodes.
  ++mounting_;
  buildItem(*screen, context, key, object, root);
  if (--mounting_ == 0 && freePending_) {
    freePending_ = false;
    vlistFree(nodePtr());
  }
}

void NodeVList::buildItem(UIScreen& screen, JSContextRef context, const std::string& key, JSObjectRef object,
                          CUINodeRef root) {
  // The item's root is no registered node: it lives as long as the list does.
  std::shared_ptr<NodeProtocol> view =
      screen.addNodeRecursive(context, object, root, 0, NodeWatch(handleValue(nodePtr())));
  if (!view || !live()) {
    // Nothing built, or the build removed or hid the list: the subtree is forgotten while its
    // layout nodes still exist; the root goes with it, or with the list's state.
    if (view) screen.forgetNode(handleValue(view->nodePtr()));
    if (registered_) vlistItemUnmounted(nodePtr(), key.c_str());
    if (view) screen.clearIdsLater(context, object);
    return;
  }
  auto wrapper = pv::View::make();
  wrapper->addSubview(view->viewPtr());
  documentView().addSubview(wrapper);
  items_[key] = Item{root, handleValue(view->nodePtr()), wrapper, view->viewPtr(), ProtectedValue(context, object), false};
  vlistItemMounted(nodePtr(), key.c_str());
  if (!live()) return;
  applyItemFrames(screen, context, object, 0);
  // A mount outside a window change (a replacement) is placed at once.
  if (!syncing_ && live()) refresh();
}

void NodeVList::refresh() {
  if (!live()) return;
  // Sizing the document may scroll, and the scroll listeners may remove the list.
  const std::shared_ptr<pv::View> keep = shared_from_this();
  const double width = bounds().width;
  // Items move only when the core's layout changed; otherwise only new items get their place.
  const std::uint32_t version = vlistLayoutVersion(nodePtr());
  const bool moved = version != placedVersion_ || width != placedWidth_;
  placedVersion_ = version;
  placedWidth_ = width;
  for (auto& [key, item] : items_) {
    const double height = item.contentView->frame().height;
    if (moved || !item.placed) {
      const float offset = vlistOffsetOf(nodePtr(), key.c_str());
      if (std::isnan(offset)) continue;
      item.wrapper->setFrame({0, offset, width, height});
      item.placed = true;
    } else if (const pv::Rect frame = item.wrapper->frame(); frame.height != height) {
      // The item's own layout changed its height since (frames are applied after the list's).
      item.wrapper->setFrame({frame.x, frame.y, frame.width, height});
    }
  }
  const float height = getContentHeight(nodePtr());
  if (!std::isnan(height)) {
    const pv::Rect frame = documentView().frame();
    if (frame.width != width || frame.height != height) documentView().setFrame({frame.x, frame.y, width, height});
  }
  if (!live()) return;
  if (pendingScrollY_) {
    const double y = std::max(*pendingScrollY_, 0.0);
    pendingScrollY_.reset();
    isAdjusting_ = true;
    scrollView().scrollTo({0, y});
    isAdjusting_ = false;
  }
}

void NodeVList::scrollToY(double y) {
  if (!live()) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  scrollView().scrollTo({0, y});
}

void NodeVList::didScroll(double offset) {
  if (isAdjusting_ || !(offset >= 0) || !live()) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  vlistOnScroll(nodePtr(), static_cast<float>(offset));
  refresh();
}

void NodeVList::applyFrame() {
  if (!live()) return;
  const std::shared_ptr<pv::View> keep = shared_from_this();
  vlistUpdateLayout(nodePtr());
  // The update's window change ran script code, which may have removed the list and its layout node.
  if (!live()) return;
  NodeProtocol::applyFrame();
  scrollView().setFrame(bounds());
  refresh();
  // A screen's pass applies the items' frames after the list's: their wrappers take the items'
  // new sizes once every frame is in.
  if (std::shared_ptr<UIScreen> screen = ownerScreen_.lock(); screen && screen->inFramePass()) {
    screen->afterFramePass([weak = weak_from_this()] {
      if (std::shared_ptr<pv::View> self = weak.lock()) static_cast<NodeVList&>(*self).refresh();
    });
  }
}

void NodeVList::updateContentSize() { refresh(); }

void registerVListNodeClass() {
  registerNodeClass("vlist", [](const NodeCreation& c) {
    return std::make_shared<NodeVList>(c.type, c.node, c.context, c.object, c.store);
  });
}

}  // namespace vantrel
