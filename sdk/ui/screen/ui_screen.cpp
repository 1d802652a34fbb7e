#include "ui/screen/ui_screen.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "ui/creator_ui_store.h"
#include "ui/nodes/node_factory.h"
#include "ui/screen/script_node.h"

#include <algorithm>

namespace vantrel {

namespace pv = platform::view;

UIScreen::UIScreen(CreatorUIStore& store) : creatorUIStore(&store) {}

UIScreen::~UIScreen() = default;

void UIScreen::build(std::int32_t id, JSContextRef context, JSValueRef node) {
  screenId = id;
  JSObjectRef object = asObject(context, node);
  if (!object) return;
  nodeJS = ProtectedValue(context, object);
  rootNode = addNodeRecursive(context, object, nullptr, 0);
}

NodeWatch UIScreen::watchOf(NodeProtocol& view) const {
  const std::uint64_t handle = handleValue(view.nodePtr());
  if (removed || nodes.find(handle) != &view) return {};
  return NodeWatch(handle, nodes.findShared(handle));
}

const std::vector<CUINodeRef>* UIScreen::childrenOf(CUINodeRef handle) const {
  auto found = children_.find(handle);
  return found == children_.end() ? nullptr : &found->second;
}

void UIScreen::registerChild(CUINodeRef parent, CUINodeRef child, std::size_t index) {
  if (!parent) return;
  std::vector<CUINodeRef>& list = children_[parent];
  list.insert(list.begin() + static_cast<std::ptrdiff_t>(std::min(index, list.size())), child);
  parents_[child] = parent;
}

void UIScreen::forgetSubtree(CUINodeRef handle) {
  // Children first, then the node itself, by the tree as the core holds it.
  std::vector<CUINodeRef> stack{handle};
  std::vector<CUINodeRef> order;
  while (!stack.empty()) {
    CUINodeRef current = stack.back();
    stack.pop_back();
    order.push_back(current);
    auto kids = children_.find(current);
    if (kids != children_.end()) {
      for (CUINodeRef kid : kids->second) stack.push_back(kid);
      children_.erase(kids);
    }
  }
  auto parent = parents_.find(handle);
  if (parent != parents_.end()) {
    auto siblings = children_.find(parent->second);
    if (siblings != children_.end()) std::erase(siblings->second, handle);
  }
  for (CUINodeRef current : order) {
    parents_.erase(current);
    if (std::shared_ptr<NodeProtocol> view = nodes.take(handleValue(current))) {
      view->nodeWillBeForgotten();
      view->setShow(false);
    }
    creatorUIStore->forgetHandle(handleValue(current));
  }
}

void UIScreen::clearScriptIds(JSContextRef context, JSObjectRef object, int depth) {
  const std::uint64_t id = scriptNodeId(context, object);
  if (id == 0 || depth > kMaxNodeDepth) return;
  if (NodeTable::screenHolding(id)) return;  // still a live node: not ours to forget
  setProperty(context, object, "_id", JSValueMakeNumber(context, 0));
  forEachChildObject(context, object, [&](JSObjectRef child) { clearScriptIds(context, child, depth + 1); });
}

std::shared_ptr<NodeProtocol> UIScreen::addNodeRecursive(JSContextRef context, JSObjectRef node, CUINodeRef parent,
                                                         std::size_t index) {
  return addNodeRecursive(context, node, parent, index, parent ? NodeWatch(handleValue(parent)) : NodeWatch());
}

std::shared_ptr<NodeProtocol> UIScreen::addNodeRecursive(JSContextRef context, JSObjectRef node, CUINodeRef parent,
                                                         std::size_t index, const NodeWatch& holder) {
  const bool root = parent == nullptr;
  if (!node || buildDepth_ >= kMaxNodeDepth || !placeAlive(holder, root)) return nullptr;
  if (NodeTable::screenHolding(scriptNodeId(context, node))) return nullptr;  // already shown
  const std::string type = toText(context, getProperty(context, node, "type"));
  // Every read of the object may run script code: nothing is made under a parent that went.
  if (!placeAlive(holder, root)) return nullptr;
  const bool measured = isMeasuredType(type);

  // The core takes positions up to 65535; later ones go there too, in the same order here.
  index = std::min(index, kMaxChildIndex);
  CUINodeRef handle = nullptr;
  if (parent) {
    handle = createNode(parent, static_cast<std::int32_t>(index), measured);
  } else if (screenId) {
    handle = createNodeRoot(*screenId);
    rootNodePtr = handle;
  }
  if (!handle) return nullptr;

  std::shared_ptr<NodeProtocol> view = makeNodeView({type, handle, context, node, creatorUIStore});
  // The view read the object: the new layout node went if its parent (or the screen) did.
  if (!placeAlive(holder, root)) return nullptr;
  nodes.add(handleValue(handle), view);
  registerChild(parent, handle, index);
  const NodeWatch self(handleValue(handle), view);
  // Once "_id" is written, a node that script code forgot while it was built has its ids cleared
  // (its parent's may not reach it).
  auto gone = [&] {
    clearIdsLater(context, node);
    return nullptr;
  };
  setProperty(context, node, "_id", JSValueMakeNumber(context, static_cast<double>(handleValue(handle))));
  if (!self.alive() || !applyInitialStyle(context, node, self) || !applyInitialClasses(context, node, self))
    return gone();
  if (type == "input" || type == "textarea") {
    JSValueRef value = getProperty(context, node, "_value");
    if (!self.alive()) return gone();
    if (value && JSValueIsString(context, value) && !toText(context, value).empty())
      view->updateNode(context, "value", value);
  }
  view->didBuild(*this);
  if (!self.alive()) return gone();

  JSValueRef children = getProperty(context, node, "children");
  ++buildDepth_;
  addNodesToParent(context, *view, children, true);
  --buildDepth_;
  if (!self.alive()) return gone();
  return view;
}

void UIScreen::addNodesToParent(JSContextRef context, NodeProtocol& parent, JSValueRef children, bool immediately) {
  const NodeWatch holder = watchOf(parent);
  if (!holder || !children || !JSValueIsArray(context, children)) return;
  std::size_t coreIndex = 0;
  forEachObjectElementWhile(context, asObject(context, children), [&](JSObjectRef child) {
    // Reading the element may have forgotten the parent.
    if (!placeAlive(holder, false)) return false;
    std::shared_ptr<NodeProtocol> view = addNodeRecursive(context, child, parent.nodePtr(), coreIndex, holder);
    if (!view || !placeAlive(holder, false)) return true;
    if (immediately) {
      parent.childHolder().addSubview(view->viewPtr());
    } else {
      pendingOps.push_back(
          {MountOp::Kind::Insert, parent.childHolder().shared_from_this(), view->viewPtr(), coreIndex});
    }
    ++coreIndex;
    return true;
  });
  if (!immediately) scheduleFlush();
}

void UIScreen::insertNode(JSContextRef context, std::int64_t index, CUINodeRef parent, JSValueRef node) {
  const NodeWatch holder(handleValue(parent));
  JSObjectRef object = asObject(context, node);
  if (!holder || !object || index < 0 || removed) return;
  const std::vector<CUINodeRef>* existing = childrenOf(parent);
  const std::size_t count = existing ? existing->size() : 0;
  const std::size_t at = std::min({static_cast<std::size_t>(index), count, kMaxChildIndex});
  std::shared_ptr<NodeProtocol> view = addNodeRecursive(context, object, parent, at, holder);
  if (!view || !placeAlive(holder, false)) return;
  pendingOps.push_back(
      {MountOp::Kind::Insert, holder.view()->childHolder().shared_from_this(), view->viewPtr(), at});
  scheduleFlush();
}

bool UIScreen::detachChild(CUINodeRef parent, std::uint64_t id) {
  NodeProtocol* view = nodes.find(id);
  if (!view) return false;
  CUINodeRef handle = handleFromValue(id);
  auto owner = parents_.find(handle);
  if (owner == parents_.end() || owner->second != parent) return false;  // not a child of that parent
  pendingOps.push_back({MountOp::Kind::Remove, nullptr, view->viewPtr(), 0});
  ++removing_;
  forgetSubtree(handle);
  ::removeNode(parent, handle);
  --removing_;
  return true;
}

void UIScreen::removeNode(JSContextRef context, CUINodeRef parent, JSValueRef node) {
  JSObjectRef object = asObject(context, node);
  const std::uint64_t id = scriptNodeId(context, object);
  if (id == 0) return;
  // Reading "_id" ran script code; what it left is checked here, in native code only.
  detachChild(parent, id);
  clearIdsLater(context, object);
  scheduleFlush();
}

void UIScreen::removeAllChildren(JSContextRef context, NodeProtocol& parent, JSValueRef children) {
  // The children are read first (reads may run script code), then detached without script code,
  // then their ids are cleared.
  std::vector<std::pair<std::uint64_t, ProtectedValue>> listed;
  if (children && JSValueIsArray(context, children)) {
    forEachObjectElement(context, asObject(context, children), [&](JSObjectRef child) {
      if (const std::uint64_t id = scriptNodeId(context, child)) listed.emplace_back(id, ProtectedValue(context, child));
    });
  }
  // A parent that went meanwhile took its children with it; ids of nodes still live elsewhere
  // are left as they are.
  const NodeWatch holder = watchOf(parent);
  for (const auto& [id, child] : listed) {
    if (holder.alive()) detachChild(parent.nodePtr(), id);
    clearIdsLater(context, child.object());
  }
  scheduleFlush();
}

void UIScreen::removeNodeRecursive(JSContextRef context, JSValueRef node) {
  JSObjectRef object = asObject(context, node);
  const std::uint64_t id = scriptNodeId(context, object);
  if (id == 0) return;
  forgetNode(id);
  clearIdsLater(context, object);
}

void UIScreen::forgetNode(std::uint64_t handle) {
  if (!nodes.contains(handle)) return;
  ++removing_;
  forgetSubtree(handleFromValue(handle));
  --removing_;
}

void UIScreen::clearIdsLater(JSContextRef context, JSObjectRef object) {
  if (!context || !object) return;
  idsToClear_.emplace_back(context, object);
  clearQueuedIds();
}

void UIScreen::clearQueuedIds() {
  if (removing_ > 0) return;
  // The screen stays while script code runs; clearings queued meanwhile join the end.
  const std::shared_ptr<UIScreen> keep = weak_from_this().lock();
  ++removing_;
  for (std::size_t i = 0; i < idsToClear_.size(); ++i) {
    const ProtectedValue object = idsToClear_[i];
    if (!isWorldReleased(object.context())) clearScriptIds(object.context(), object.object(), 0);
  }
  idsToClear_.clear();
  --removing_;
}

void UIScreen::removeSelf() {
  show = false;
  removed = true;
  ++removing_;
  // A snapshot: a node may forget nodes of its own as it goes (a list its items).
  const std::vector<NodeTable::Entry> entries(nodes.begin(), nodes.end());
  for (const NodeTable::Entry& entry : entries)
    if (nodes.contains(entry.first)) entry.second->nodeWillBeForgotten();
  for (const NodeTable::Entry& entry : entries) {
    entry.second->setShow(false);
    creatorUIStore->forgetHandle(entry.first);
  }
  nodes.clear();
  children_.clear();
  parents_.clear();
  if (rootNodePtr) {
    if (isWidget) {
      freeWidget(rootNodePtr);
    } else {
      freeNode(rootNodePtr);
    }
    rootNodePtr = nullptr;
  }
  if (nodeJS) idsToClear_.push_back(nodeJS);
  --removing_;
  clearQueuedIds();
}

void UIScreen::runLayoutPass(float width, float height) {
  if (isWidget) {
    calculateWidget(rootNodePtr, width, height);
  } else {
    calculate(rootNodePtr, width, height);
  }
}

void UIScreen::applyFrames() {
  // Listeners may change the tree, or let the screen go: work on a snapshot and skip nodes
  // forgotten meanwhile.
  const std::shared_ptr<UIScreen> keep = weak_from_this().lock();
  std::vector<std::shared_ptr<NodeProtocol>> shown;
  shown.reserve(nodes.size());
  for (const NodeTable::Entry& entry : nodes)
    if (entry.second->show()) shown.push_back(entry.second);
  ++framePasses_;
  for (const std::shared_ptr<NodeProtocol>& view : shown)
    if (view->show()) view->applyFrame();
  if (--framePasses_ > 0) return;
  // Run once the outermost pass is done; a pass a task starts runs what it queued itself.
  for (const std::function<void()>& task : std::exchange(afterFramePass_, {})) task();
}

void UIScreen::afterFramePass(std::function<void()> task) {
  if (inFramePass()) afterFramePass_.push_back(std::move(task));
}

void UIScreen::calculateLayout(float width, float height) {
  if (!rootNodePtr) return;
  width = clampLayoutSize(width);
  height = clampLayoutSize(height);
  runLayoutPass(width, height);
  cachedWidth = width;
  cachedHeight = height;
  applyFrames();
}

void UIScreen::scheduleFlush() {
  if (flushScheduled) return;
  flushScheduled = true;
  platform::postToMain([self = shared_from_this()] { self->performFlush(); });
}

void UIScreen::drainPendingOps() {
  std::vector<MountOp> ops = std::exchange(pendingOps, {});
  flushScheduled = false;
  for (MountOp& op : ops) {
    if (!op.view) continue;
    if (op.kind == MountOp::Kind::Remove) {
      op.view->removeFromSuperview();
    } else if (op.parent) {
      if (op.index < op.parent->subviews().size()) {
        op.parent->insertSubview(op.view, op.index);
      } else {
        op.parent->addSubview(op.view);
      }
    }
  }
}

void UIScreen::performFlush() {
  drainPendingOps();
  recalc();
}

void UIScreen::recalc() {
  if (!rootNodePtr || !rootNode || cachedWidth == 0 || cachedHeight == 0) return;
  runLayoutPass(cachedWidth, cachedHeight);
  applyFrames();
}

void UIScreen::invokeOnOpen() {
  show = true;
  // Not even the listener array is read in a world that has ended: a getter would run its code.
  if (nodeJS && !isWorldReleased(nodeJS.context())) callListeners(nodeJS.context(), nodeJS.object(), "ol");
}

void UIScreen::invokeOnClose() {
  show = false;
  if (nodeJS && !isWorldReleased(nodeJS.context())) callListeners(nodeJS.context(), nodeJS.object(), "cl");
}

}  // namespace vantrel
