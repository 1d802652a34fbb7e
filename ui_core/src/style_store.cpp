/*
 * Picks, for each property of a node, the value of the last stored layer that is active, and
 * stores new values while reporting whether they now win. A layer is active when it is the base
 * layer, the current condition, enabled on the node, or an inherited layer enabled by any
 * ancestor.
 */
#include "style_store.h"

#include "core_state.h"

namespace cuicore {
namespace {

bool ancestorEnables(const NodeContext& ctx, uint16_t layer) {
  for (const NodeContext* up = ctx.parent; up; up = up->parent) {
    if (hasEnabledLayer(*up, layer)) return true;
  }
  return false;
}

const StyleEntry* winningEntry(const NodeContext& ctx, uint32_t id) {
  const std::span<const StyleEntry> layers = ctx.styles.layersOf(id);
  // Walking from the end, the last active entry of the span wins; an inactive layer's value stays
  // stored but is passed over.
  for (auto it = layers.rbegin(); it != layers.rend(); ++it) {
    if (isLayerActive(ctx, it->layer)) return &*it;
  }
  return nullptr;
}

bool storeAndCheck(NodeContext& ctx, uint32_t id, uint16_t layer, StyleValue value) {
  ctx.styles.put(id, layer, std::move(value));
  const StyleEntry* winner = winningEntry(ctx, id);
  // False when layer is inactive or a later active entry for id shadows it.
  return winner && winner->layer == layer;
}

}  // namespace

bool isLayerActive(const NodeContext& ctx, uint16_t layer) {
  if (layer == kLayerBase || layer == current_condition) return true;
  if (hasEnabledLayer(ctx, layer)) return true;
  return layer >= kFirstInheritedLayer && layer <= kLastInheritedLayer &&
         ancestorEnables(ctx, layer);
}

std::optional<StyleValue> findWinner(const NodeContext& ctx, uint32_t id) {
  const StyleEntry* winner = winningEntry(ctx, id);
  if (!winner) return std::nullopt;
  return winner->value;
}

bool insertStyle(NodeContext& ctx, uint32_t id, uint16_t layer, float value) {
  return storeAndCheck(ctx, id, layer, StyleValue(value));
}

bool insertStyle(NodeContext& ctx, uint32_t id, uint16_t layer, const char* value) {
  // A null text is stored as an empty string.
  return storeAndCheck(ctx, id, layer, StyleValue(std::string(value ? value : "")));
}

bool hasActiveStyle(const NodeContext& ctx, uint32_t id) {
  return winningEntry(ctx, id) != nullptr;
}

}  // namespace cuicore
