#include "node_context.h"

#include <algorithm>

#include <yoga/Yoga.h>

namespace cuicore {

const StyleValue* LayerValues::find(uint16_t layer) const {
  for (const LayerValue& entry : entries) {
    if (entry.layer == layer) return &entry.value;
  }
  return nullptr;
}

void LayerValues::put(uint16_t layer, StyleValue value) {
  auto at = std::lower_bound(entries.begin(), entries.end(), layer,
                             [](const LayerValue& entry, uint16_t l) { return entry.layer < l; });
  if (at != entries.end() && at->layer == layer) {
    at->value = std::move(value);
  } else {
    entries.insert(at, LayerValue{layer, std::move(value)});
  }
}

bool LayerValues::erase(uint16_t layer) {
  auto at = std::find_if(entries.begin(), entries.end(),
                         [layer](const LayerValue& entry) { return entry.layer == layer; });
  if (at == entries.end()) return false;
  entries.erase(at);
  return true;
}

NodeContext* contextOf(CUINodeRef node) {
  return node ? static_cast<NodeContext*>(YGNodeGetContext(node)) : nullptr;
}

void addDynamicProp(NodeContext& ctx, uint32_t id) {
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
