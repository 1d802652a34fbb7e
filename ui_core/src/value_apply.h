// Application of text values that are not plain registry work: shorthands, keywords and
// value texts (lengths, radii, transforms).
#pragma once

#include <cstddef>
#include <cstdint>

#include "node_context.h"
#include "ui_core.h"

namespace cuicore {

// True when id is a shorthand and the value was split into its longhands.
bool desugarString(uint16_t layer, CUINodeRef node, NodeContext& ctx, uint32_t id,
                   const char* text);
bool desugarFloat(uint16_t layer, CUINodeRef node, NodeContext& ctx, uint32_t id, float value);
// True when id is a keyword property, whether or not the keyword was known.
bool applyStringKeyword(CUINodeRef node, uint32_t id, const char* text, bool& dynamic);
// Layout texts that are no length ("auto", percentages, comfort keywords); false for ids
// that are none of the layout properties taking such texts.
bool applyLayoutText(CUINodeRef node, uint32_t id, const char* text, bool& dynamic);
void applyStringValue(CUINodeRef node, uint32_t id, const char* text, size_t length,
                      bool& dynamic);

}  // namespace cuicore
