#pragma once
// One screen or overlay widget: the tree of layout nodes in the core and the parallel tree of
// node views, built together from a script node object and kept one to one. View insertions
// and removals are queued and applied together in one flush per main-loop turn, followed by one
// layout pass and the application of the changed frames.

#include "engine/protected_value.h"
#include "ui/nodes/node_protocol.h"
#include "ui/screen/node_table.h"
#include "ui/screen/node_watch.h"

#include "platform/view/view.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>
#include <vector>

namespace vantrel {

class CreatorUIStore;

class UIScreen : public std::enable_shared_from_this<UIScreen> {
 public:
  struct MountOp {
    enum class Kind { Insert, Remove };
    Kind kind = Kind::Insert;
    std::shared_ptr<platform::view::View> parent;  // insertions only
    std::shared_ptr<platform::view::View> view;
    std::size_t index = 0;
  };

  explicit UIScreen(CreatorUIStore& store);
  ~UIScreen();
  UIScreen(const UIScreen&) = delete;
  UIScreen& operator=(const UIScreen&) = delete;

  NodeTable nodes{*this};
  std::shared_ptr<NodeProtocol> rootNode;
  std::optional<std::int32_t> screenId;
  CUINodeRef rootNodePtr = nullptr;
  bool show = false;
  bool isWidget = false;
  ProtectedValue nodeJS;
  CreatorUIStore* creatorUIStore;
  std::vector<MountOp> pendingOps;
  float cachedWidth = 0;
  float cachedHeight = 0;
  bool flushScheduled = false;
  // Set by removeSelf: the tree is freed and the screen can never be shown again.
  bool removed = false;

  // Builds the whole tree from the root node object under this screen id.
  void build(std::int32_t id, JSContextRef context, JSValueRef node);

  // Builds one node and its subtree; null when the core refuses the layout node (children of a
  // measured node) or the object is already a live node. Reading the script objects runs script
  // code, which may forget the parent, the node or the whole screen: building stops there, and
  // the answer is null when the node is gone.
  std::shared_ptr<NodeProtocol> addNodeRecursive(JSContextRef context, JSObjectRef node, CUINodeRef parent,
                                                 std::size_t index);
  // The same under a parent that is no registered node (a list item's root), which lives as
  // long as the node `holder` is registered.
  std::shared_ptr<NodeProtocol> addNodeRecursive(JSContextRef context, JSObjectRef node, CUINodeRef parent,
                                                 std::size_t index, const NodeWatch& holder);
  void addNodesToParent(JSContextRef context, NodeProtocol& parent, JSValueRef children, bool immediately);
  // Builds a subtree under a parent of this screen at a child index and queues its insertion.
  // A negative index does nothing; one beyond the parent's children appends.
  void insertNode(JSContextRef context, std::int64_t index, CUINodeRef parent, JSValueRef node);
  // Queues the removal of a child of `parent`, forgets it and frees its layout subtree.
  void removeNode(JSContextRef context, CUINodeRef parent, JSValueRef node);
  void removeAllChildren(JSContextRef context, NodeProtocol& parent, JSValueRef children);
  // Forgets a node and its subtree; no view or core change.
  void removeNodeRecursive(JSContextRef context, JSValueRef node);
  // The same for a registered node by its handle, without reading its object; its object's
  // "_id" (and those of its children) are cleared by clearIdsLater.
  void forgetNode(std::uint64_t handle);
  // Clears the "_id" of a forgotten node object and of its children. Clearing runs script code
  // (getters, setters), so inside a removal it waits until the tree and the core agree again.
  void clearIdsLater(JSContextRef context, JSObjectRef object);
  // Forgets the whole tree and frees its layout tree; a second call frees nothing.
  void removeSelf();

  void calculateLayout(float width, float height);
  void scheduleFlush();
  void performFlush();
  void recalc();
  // Applies the queued view operations in order and clears the flush flag; no layout.
  void drainPendingOps();

  void invokeOnOpen();
  void invokeOnClose();

  // Whether a layout pass is applying its frames now.
  bool inFramePass() const { return framePasses_ > 0; }
  // Runs `task` once the frame pass under way has applied every frame (nothing outside a pass).
  void afterFramePass(std::function<void()> task);

  NodeProtocol* node(CUINodeRef handle) const { return nodes.find(handleValue(handle)); }
  // The core children of a node of this screen, in order.
  const std::vector<CUINodeRef>* childrenOf(CUINodeRef handle) const;

 private:
  void registerChild(CUINodeRef parent, CUINodeRef child, std::size_t index);
  // Drops a node and every descendant from the tables, by the tree as built here.
  void forgetSubtree(CUINodeRef handle);
  // Writes "_id" = 0 on the object and its children, except where the id is a live node of
  // another screen.
  void clearScriptIds(JSContextRef context, JSObjectRef object, int depth);
  void runLayoutPass(float width, float height);
  void applyFrames();
  // Whether a node may still be built: the screen stands and, below the root, the node `holder`
  // that keeps the parent alive is still registered.
  bool placeAlive(const NodeWatch& holder, bool root) const { return !removed && (root || holder.alive()); }
  // A watch of a view of this screen; empty when the screen no longer holds that very view.
  NodeWatch watchOf(NodeProtocol& view) const;
  // Queues the removal of a registered child's view, forgets its subtree and frees its layout
  // subtree; no script code runs. False when the node is not a child of `parent` here.
  bool detachChild(CUINodeRef parent, std::uint64_t id);
  // Runs the queued id clearings once no removal is under way.
  void clearQueuedIds();

  int buildDepth_ = 0;
  int framePasses_ = 0;
  std::vector<std::function<void()>> afterFramePass_;
  // Removals under way, and the node objects whose ids they will clear.
  int removing_ = 0;
  std::vector<ProtectedValue> idsToClear_;
  std::unordered_map<CUINodeRef, std::vector<CUINodeRef>> children_;
  std::unordered_map<CUINodeRef, CUINodeRef> parents_;
};

}  // namespace vantrel
