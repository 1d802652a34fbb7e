// The core's per-node record, attached to every Yoga node the core creates.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>
#include <variant>
#include <vector>

#include "ui_core.h"

namespace cuicore {

// A style value: a number or a text.
using StyleValue = std::variant<float, std::string>;

struct LayerValue {
  uint16_t layer;
  StyleValue value;
};

// The values of one property, one per style layer, ordered by layer ascending.
struct LayerValues {
  std::vector<LayerValue> entries;

  const StyleValue* find(uint16_t layer) const;
  // Stores value on layer, replacing one already there.
  void put(uint16_t layer, StyleValue value);
  // Returns whether layer held a value.
  bool erase(uint16_t layer);
  bool empty() const { return entries.empty(); }
};

constexpr float kDefaultFontSize = 14.0f;

struct NodeContext {
  int32_t screenId = 0;
  NodeContext* parent = nullptr;
  std::unordered_map<uint32_t, LayerValues> styles;
  // Ids whose applied value depends on theme, viewport, font size or safe-area values.
  std::vector<uint32_t> dynamicProps;
  std::vector<uint16_t> enabledLayers;
  float fontSize = kDefaultFontSize;
};

// The record of a node; null for nodes without one (the widget wrapper).
NodeContext* contextOf(CUINodeRef node);

// Appends id to the node's dynamic property list unless it is there.
void addDynamicProp(NodeContext& ctx, uint32_t id);
bool hasDynamicProp(const NodeContext& ctx, uint32_t id);
bool hasEnabledLayer(const NodeContext& ctx, uint16_t layer);

}  // namespace cuicore
