// The core's per-node record, attached to every Yoga node the core creates.
#pragma once

#include <cstdint>
#include <string>
#include <span>
#include <variant>
#include <vector>

#include "ui_core.h"

namespace cuicore {

// A style value: a number or a text.
using StyleValue = std::variant<float, std::string>;

struct StyleEntry {
  uint32_t id;
  uint16_t layer;
  StyleValue value;
};

// The values of a node: one per property and style layer. Kept as one vector sorted by
// (property, layer): nodes hold few properties, and this costs one allocation per node.
class StyleMap {
 public:
  // The entries of id, ordered by layer ascending.
  std::span<const StyleEntry> layersOf(uint32_t id) const;
  const StyleValue* find(uint32_t id, uint16_t layer) const;
  // Stores value under (id, layer), replacing one already there.
  void put(uint32_t id, uint16_t layer, StyleValue value);
  // Returns whether (id, layer) held a value.
  bool erase(uint32_t id, uint16_t layer);
  bool contains(uint32_t id) const { return !layersOf(id).empty(); }
  // The distinct property ids, ascending.
  std::vector<uint32_t> ids() const;
  const std::vector<StyleEntry>& entries() const { return entries_; }

 private:
  std::vector<StyleEntry> entries_;
};

constexpr float kDefaultFontSize = 14.0f;

struct NodeContext {
  int32_t screenId = 0;
  NodeContext* parent = nullptr;
  StyleMap styles;
  // Ids whose applied value depends on theme, viewport, font size or safe-area values.
  std::vector<uint32_t> dynamicProps;
  std::vector<uint16_t> enabledLayers;
  float fontSize = kDefaultFontSize;
  // What em means in the node's own fontSize text: the font size the node had when that text
  // was last applied outright. Applying it again keeps this base, so a relative font size
  // does not grow each time the dynamic values are re-applied.
  float fontSizeEmBase = kDefaultFontSize;
  // Set while the node's dynamic values are being applied again: a font size applied meanwhile
  // starts no re-application of its own (the ongoing one applies the rest after it).
  bool reapplying = false;
};

// The record of a node; null for nodes without one (the widget wrapper).
NodeContext* contextOf(CUINodeRef node);

// Appends id to the node's dynamic property list unless it is there.
void addDynamicProp(NodeContext& ctx, uint32_t id);
bool hasDynamicProp(const NodeContext& ctx, uint32_t id);
bool hasEnabledLayer(const NodeContext& ctx, uint16_t layer);

}  // namespace cuicore
