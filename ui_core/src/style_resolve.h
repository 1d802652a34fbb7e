// Re-resolution of a node's values when something they depend on changes.
#pragma once

#include <cstdint>

#include "ui_core.h"

namespace cuicore {

// Orientation flip: re-applies values on either orientation layer and every dynamic value,
// for the node and its whole subtree.
void applyLayerToNodeOnResize(CUINodeRef node, uint16_t oldLayer, uint16_t newLayer);
// Viewport size change: re-applies the dynamic texts that may use viewport units, for the
// node and its whole subtree.
void reapplyViewportValues(CUINodeRef node);
// Font size change: re-applies the node's own em-dependent texts.
void applyDynamicValues(CUINodeRef node);
// Safe area or theme change: re-applies the dynamic values of the subtree; true when a
// re-applied value reported itself dynamic.
bool recalcPaddings(CUINodeRef node);

}  // namespace cuicore
