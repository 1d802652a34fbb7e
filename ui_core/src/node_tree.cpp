// Node creation, insertion, removal and freeing; the measure trampoline.
#include <algorithm>
#include <bit>
#include <cstdint>

#include <yoga/Yoga.h>

#include "core_state.h"
#include "node_context.h"
#include "ui_core.h"
#include "vlist_lookup.h"

namespace cuicore {
namespace {

YGSize measureTrampoline(YGNodeConstRef node, float width, YGMeasureMode widthMode, float height,
                         YGMeasureMode heightMode) {
  // Laid out before the host installed its callback: the node takes no room.
  if (!measureFunc) return YGSize{0.0f, 0.0f};
  const NodeContext* ctx = static_cast<const NodeContext*>(YGNodeGetContext(node));
  const int32_t screenId = ctx ? ctx->screenId : 0;
  const auto packed = static_cast<uint64_t>(
      measureFunc(screenId, const_cast<YGNodeRef>(node), width, static_cast<uint8_t>(widthMode),
                  height, static_cast<uint8_t>(heightMode)));
  return YGSize{std::bit_cast<float>(static_cast<uint32_t>(packed >> 32)),
                std::bit_cast<float>(static_cast<uint32_t>(packed & 0xFFFFFFFFu))};
}

CUINodeRef newNodeWithContext(int32_t screenId, NodeContext* parent) {
  CUINodeRef node = YGNodeNew();
  auto* ctx = new NodeContext();
  ctx->screenId = screenId;
  ctx->parent = parent;
  YGNodeSetContext(node, ctx);
  return node;
}

// Frees the records of a subtree, children before their parent.
void freeContexts(CUINodeRef node) {
  const size_t count = YGNodeGetChildCount(node);
  for (size_t i = 0; i < count; ++i) freeContexts(YGNodeGetChild(node, i));
  // A layout pass may have been run on any node of the subtree; never keep it cached.
  if (node == cachedRoot) cachedRoot = nullptr;
  vlistNodeFreed(node);
  if (NodeContext* ctx = contextOf(node)) {
    YGNodeSetContext(node, nullptr);
    delete ctx;
  }
}

}  // namespace
}  // namespace cuicore

using namespace cuicore;

extern "C" {

void setMeasureFunc(CUIMeasureFunc fn) { measureFunc = fn; }

CUINodeRef createNodeRoot(int32_t screenId) {
  CUINodeRef node = newNodeWithContext(screenId, nullptr);
  liveRoots.push_back(node);
  return node;
}

CUINodeRef createNode(CUINodeRef parent, int32_t index, bool hasMeasure) {
  NodeContext* parentCtx = contextOf(parent);
  if (!parentCtx) return nullptr;
  // Yoga aborts when a child goes under a node with a measure function; refuse instead.
  if (YGNodeHasMeasureFunc(parent)) return nullptr;
  CUINodeRef node = newNodeWithContext(parentCtx->screenId, parentCtx);
  if (hasMeasure) YGNodeSetMeasureFunc(node, measureTrampoline);
  const size_t count = YGNodeGetChildCount(parent);
  const size_t at = index < 0 ? 0 : std::min(static_cast<size_t>(index), count);
  YGNodeInsertChild(parent, node, at);
  return node;
}

void freeNode(CUINodeRef node) {
  if (!node) return;
  auto root = std::find(liveRoots.begin(), liveRoots.end(), node);
  if (root != liveRoots.end()) liveRoots.erase(root);
  freeContexts(node);
  YGNodeFreeRecursive(node);
}

void removeNode(CUINodeRef parent, CUINodeRef child) {
  if (!child) return;
  if (parent) YGNodeRemoveChild(parent, child);
  freeNode(child);
}

int32_t getScreenId(CUINodeRef node) {
  const NodeContext* ctx = contextOf(node);
  return ctx ? ctx->screenId : 0;
}

}  // extern "C"
