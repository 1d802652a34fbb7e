// Values per property and style layer, and the rule that picks the winning layer.
#pragma once

#include <cstdint>
#include <optional>

#include "node_context.h"

namespace cuicore {

constexpr uint16_t kFirstInheritedLayer = 272;  // class layers, then the inherited states
constexpr uint16_t kLastInheritedLayer = 60269;

// Active: the base layer, the current orientation, a layer the node enables, or a class or
// inherited-state layer that an ancestor enables.
bool isLayerActive(const NodeContext& ctx, uint16_t layer);

// The value of the highest active layer of id, or none.
std::optional<StyleValue> findWinner(const NodeContext& ctx, uint32_t id);

// Stores value on layer (replacing one there); returns whether layer now wins for id.
bool insertStyle(NodeContext& ctx, uint32_t id, uint16_t layer, float value);
bool insertStyle(NodeContext& ctx, uint32_t id, uint16_t layer, const char* value);

// Whether any active layer holds a value for id.
bool hasActiveStyle(const NodeContext& ctx, uint32_t id);

}  // namespace cuicore
