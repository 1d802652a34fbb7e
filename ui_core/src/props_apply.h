// Applying winning values to Yoga or to host callbacks, and resetting to defaults.
#pragma once

#include <cstdint>
#include <optional>

#include "node_context.h"
#include "ui_core.h"

namespace cuicore {

void setFloat_internal(CUINodeRef node, uint32_t id, float value);
void setUInt_internal(CUINodeRef node, uint32_t id, uint32_t color);
void setString_internal(CUINodeRef node, uint32_t id, const char* text, bool& dynamic);
// Brings id back to its default when no active layer holds a value.
void resetProp_internal(CUINodeRef node, uint32_t id, bool& dynamic);
// Applies a winning value, or resets when there is none.
void applyResolved(CUINodeRef node, uint32_t id, const std::optional<StyleValue>& value,
                   bool& dynamic);

// A number as a packed opaque colour: 0xRRGGBB becomes 0xRRGGBBFF.
uint32_t packedColorFromNumber(float value);

}  // namespace cuicore
