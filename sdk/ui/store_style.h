#pragma once
// The measure callback that the UI store installs in the style core: asks the node's view for
// its size.

#include "ui_core.h"

#include <cstdint>

namespace vantrel {

// 0 (width 0, height 0) for a screen id without a screen or a node its screen does not hold.
std::int64_t measureFunc(std::int32_t screenId, CUINodeRef nodePtr, float width, std::uint8_t widthMode,
                         float height, std::uint8_t heightMode);

}  // namespace vantrel
