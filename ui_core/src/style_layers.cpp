// Switching style layers on and off and re-resolving what they change.
#include <algorithm>
#include <string>
#include <unordered_map>

#include <yoga/Yoga.h>

#include "core_state.h"
#include "diagnostics.h"
#include "fnv_hash.h"
#include "node_context.h"
#include "props_apply.h"
#include "style_store.h"
#include "ui_core.h"

namespace cuicore {
namespace {

// The two inherited pressed and focused layers fall inside
// kFirstInheritedLayer..kLastInheritedLayer (272..60269), so they cascade to descendants.
// kLayerPressed and kLayerFocused lie just above that range and act on their own node only.
constexpr uint16_t kLayerPressedInherited = 60268;
constexpr uint16_t kLayerFocusedInherited = 60269;
constexpr uint16_t kLayerPressed = 60270;
constexpr uint16_t kLayerFocused = 60271;
// Classes get layers 272, 273 and so on up to 59999. All of these are inside the inherited range,
// so a class enabled on a node also styles its subtree, and all stay below the state layers.
constexpr uint16_t kFirstClassLayer = 272;
constexpr uint16_t kClassLayerLimit = 60000;

// Maps a class-name hash to its layer; entries are only ever added, so a class keeps its layer
// once given.
std::unordered_map<uint32_t, uint16_t> classLayers;
uint16_t nextClassLayer = kFirstClassLayer;

bool inheritedLayer(uint16_t layer) {
  return layer >= kFirstInheritedLayer && layer <= kLastInheritedLayer;
}

bool ancestorEnables(const NodeContext& ctx, uint16_t layer) {
  for (const NodeContext* up = ctx.parent; up; up = up->parent) {
    if (hasEnabledLayer(*up, layer)) return true;
  }
  return false;
}

// enableNodeLayer pushes a layer only when it is absent, so erasing the first match clears it.
// False tells callers there is nothing to re-resolve.
bool removeEnabled(NodeContext& ctx, uint16_t layer) {
  auto at = std::find(ctx.enabledLayers.begin(), ctx.enabledLayers.end(), layer);
  if (at == ctx.enabledLayers.end()) return false;
  ctx.enabledLayers.erase(at);
  return true;
}

// Re-applies every property of the node that holds a value on layer.
void applyLayerToNodeSelf(CUINodeRef node, NodeContext& ctx, uint16_t layer) {
  // Each id is re-resolved with findWinner. Disabling a layer therefore falls back to the next
  // active layer, and enabling one shows only where nothing later wins.
  std::vector<uint32_t> ids;
  for (const StyleEntry& entry : ctx.styles.entries()) {
    if (entry.layer == layer) ids.push_back(entry.id);
  }
  for (uint32_t id : ids) {
    bool dynamic = false;
    applyResolved(node, id, findWinner(ctx, id), dynamic);
    if (dynamic) addDynamicProp(ctx, id);
  }
}

// Below node, skipping subtrees whose root enables the layer itself.
void applyLayerCascade(CUINodeRef node, uint16_t layer) {
  for (size_t i = 0; i < YGNodeGetChildCount(node); ++i) {
    CUINodeRef child = YGNodeGetChild(node, i);
    NodeContext* ctx = contextOf(child);
    // A child that enables the layer itself stays active either way, so it and its subtree are
    // skipped. A child without a context also ends the descent there.
    if (!ctx || hasEnabledLayer(*ctx, layer)) continue;
    applyLayerToNodeSelf(child, *ctx, layer);
    applyLayerCascade(child, layer);
  }
}

uint16_t classLayerForHash(uint32_t hash, const char* name) {
  if (hash == fnv1a("$pressed")) return kLayerPressedInherited;
  if (hash == fnv1a("$focused")) return kLayerFocusedInherited;
  auto known = classLayers.find(hash);
  if (known != classLayers.end()) return known->second;
  // Once 60000 is reached, every unseen class warns and gets kLayerBase, which setNodeClass then
  // ignores.
  if (nextClassLayer >= kClassLayerLimit) {
    warnClassLayerRangeExhausted(name);
    return kLayerBase;
  }
  const uint16_t layer = nextClassLayer++;
  classLayers.emplace(hash, layer);
  return layer;
}

}  // namespace
}  // namespace cuicore

using namespace cuicore;

extern "C" {

uint16_t getLayer(CUINodeRef, const char* name) {
  if (!name || !*name) return kLayerBase;
  // Class names keep their "$", so the hash equals the one setNodeClass builds from "$" plus the
  // class name, and both reach the same layer.
  if (name[0] == '$') return classLayerForHash(fnv1aCString(name), name);
  switch (fnv1aCString(name)) {
    case fnv1a("onPortrait"):
    case fnv1a("onPortait"):
      return kLayerPortrait;
    case fnv1a("onLandscape"): return kLayerLandscape;
    case fnv1a("onPressed"): return kLayerPressed;
    case fnv1a("onFocused"): return kLayerFocused;
    default: return kLayerBase;
  }
}

void setNodeClass(CUINodeRef node, const char* className, bool on) {
  if (!contextOf(node) || !className) return;
  // The layer is keyed by "$" + the class name; a warning names the class as the caller gave it.
  const std::string key = std::string("$") + className;
  const uint16_t layer = classLayerForHash(fnv1a(key), className);
  // kLayerBase means no class layer could be given, so it is never enabled or disabled here.
  if (layer == kLayerBase) return;
  if (on) {
    enableNodeLayer(node, layer);
  } else {
    disableNodeLayer(node, layer);
  }
}

void setNodePressed(CUINodeRef node, bool pressed) {
  NodeContext* ctx = contextOf(node);
  if (!ctx) return;
  if (pressed) {
    enableNodeLayer(node, kLayerPressed);
    enableNodeLayer(node, kLayerPressedInherited);
    return;
  }
  // The node-only layer is re-resolved only if it was on; the inherited one then follows the
  // cascade rules.
  if (removeEnabled(*ctx, kLayerPressed)) applyLayerToNodeSelf(node, *ctx, kLayerPressed);
  disableNodeLayer(node, kLayerPressedInherited);
}

void enableNodeLayer(CUINodeRef node, uint16_t layer) {
  NodeContext* ctx = contextOf(node);
  if (!ctx || hasEnabledLayer(*ctx, layer)) return;
  // Pushed before applying so that isLayerActive already counts the layer when winners are found.
  ctx->enabledLayers.push_back(layer);
  const bool inherited = inheritedLayer(layer);
  // Already active here through an ancestor: nothing shows differently.
  if (inherited && ancestorEnables(*ctx, layer)) return;
  applyLayerToNodeSelf(node, *ctx, layer);
  if (inherited) applyLayerCascade(node, layer);
}

void disableNodeLayer(CUINodeRef node, uint16_t layer) {
  NodeContext* ctx = contextOf(node);
  if (!ctx || !removeEnabled(*ctx, layer)) return;
  if (!inheritedLayer(layer)) {
    applyLayerToNodeSelf(node, *ctx, layer);
    return;
  }
  // An ancestor still enables the layer, so it stays active here and below.
  if (ancestorEnables(*ctx, layer)) return;
  applyLayerToNodeSelf(node, *ctx, layer);
  applyLayerCascade(node, layer);
}

void resetNodeLayer(CUINodeRef node, uint16_t layer) {
  NodeContext* ctx = contextOf(node);
  if (!ctx) return;
  // Only stored values are dropped; applied values and the enabled list are left as they are.
  for (uint32_t id : ctx->styles.ids()) ctx->styles.erase(id, layer);
}

void mergeNodeLayer(CUINodeRef node, uint16_t fromLayer, uint16_t toLayer) {
  NodeContext* ctx = contextOf(node);
  if (!ctx) return;
  if (fromLayer != toLayer) {
    for (uint32_t id : ctx->styles.ids()) {
      const StyleValue* value = ctx->styles.find(id, fromLayer);
      if (!value) continue;
      // Copied before erasing, since value points into the entry that erase removes.
      StyleValue moved = *value;
      ctx->styles.erase(id, fromLayer);
      ctx->styles.put(id, toLayer, std::move(moved));
    }
  }
  // fromLayer leaves the enabled list even when both layers are the same; nothing is re-applied
  // here.
  removeEnabled(*ctx, fromLayer);
}

}  // extern "C"
