/*
 * Holds each Yoga node's style values and lists. StyleMap keeps its entries in one vector sorted
 * by id and then by layer, so all layers of an id sit next to each other. put and erase find their
 * place by binary search, and put either replaces the matching (id, layer) entry or inserts a new
 * one in order. contextOf reads the node's Yoga context. The dynamic-prop and enabled-layer lists
 * are unsorted vectors searched linearly, and addDynamicProp keeps duplicates out.
 */
#include "node_context.h"

#include <algorithm>

#include <yoga/Yoga.h>

namespace cuicore {

namespace {

// This is the same order the vector is sorted by, which the binary searches in put and erase rely
// on.
bool before(const StyleEntry& entry, uint32_t id, uint16_t layer) {
  return entry.id < id || (entry.id == id && entry.layer < layer);
}

}  // namespace

std::span<const StyleEntry> StyleMap::layersOf(uint32_t id) const {
  auto first = std::lower_bound(entries_.begin(), entries_.end(), id,
                                [](const StyleEntry& e, uint32_t key) { return e.id < key; });
  auto last = first;
  while (last != entries_.end() && last->id == id) ++last;
  // The span points into entries_ and becomes invalid after any put or erase that changes the
  // vector.
  return {first, last};
}

const StyleValue* StyleMap::find(uint32_t id, uint16_t layer) const {
  for (const StyleEntry& entry : layersOf(id)) {
    if (entry.layer == layer) return &entry.value;
  }
  return nullptr;
}

void StyleMap::put(uint32_t id, uint16_t layer, StyleValue value) {
  auto at = std::lower_bound(
      entries_.begin(), entries_.end(), 0,
      [id, layer](const StyleEntry& e, int) { return before(e, id, layer); });
  if (at != entries_.end() && at->id == id && at->layer == layer) {
    at->value = std::move(value);
  } else {
    // Most nodes hold a handful of values: grow once instead of 1, 2, 4.
    if (entries_.capacity() == 0) {
      entries_.reserve(8);
      // reserve invalidates iterators. The vector is empty here, so begin is the correct insertion
      // point.
      at = entries_.begin();
    }
    entries_.insert(at, StyleEntry{id, layer, std::move(value)});
  }
}

bool StyleMap::erase(uint32_t id, uint16_t layer) {
  auto at = std::lower_bound(
      entries_.begin(), entries_.end(), 0,
      [id, layer](const StyleEntry& e, int) { return before(e, id, layer); });
  if (at == entries_.end() || at->id != id || at->layer != layer) return false;
  entries_.erase(at);
  return true;
}

std::vector<uint32_t> StyleMap::ids() const {
  std::vector<uint32_t> out;
  for (const StyleEntry& entry : entries_) {
    // Sorting keeps equal ids adjacent, so comparing with back() is enough to drop duplicates.
    if (out.empty() || out.back() != entry.id) out.push_back(entry.id);
  }
  return out;
}

NodeContext* contextOf(CUINodeRef node) {
  return node ? static_cast<NodeContext*>(YGNodeGetContext(node)) : nullptr;
}

void addDynamicProp(NodeContext& ctx, uint32_t id) {
  // Checking before push_back keeps each id in the list at most once.
  if (!hasDynamicProp(ctx, id)) ctx.dynamicProps.push_back(id);
}

bool hasDynamicProp(const NodeContext& ctx, uint32_t id) {
  return std::find(ctx.dynamicProps.begin(), ctx.dynamicProps.end(), id) !=
         ctx.dynamicProps.end();
}

bool hasEnabledLayer(const NodeContext& ctx, uint16_t layer) {
  return std::find(ctx.enabledLayers.begin(), ctx.enabledLayers.end(), layer) !=
         ctx.enabledLayers.end();
}

}  // namespace cuicore
