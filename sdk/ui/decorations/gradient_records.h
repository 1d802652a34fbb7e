#pragma once
// Gradient records of the style core as view gradient specs.

#include "ui/decorations/view_decorations.h"

#include "ui_core.h"

#include <vector>

namespace vantrel {

// Records with fewer than two stops or no stops are dropped.
std::vector<CuiGradientSpec> gradientSpecsFromRecords(const CUIGradient* records, std::uint32_t count);

}  // namespace vantrel
