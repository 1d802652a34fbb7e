#pragma once
// The core's virtual-list callbacks: each finds the list's view and hands the call on to it.
// Calls for a list whose screen or view is missing, or whose view is no list, do nothing.

#include "ui_core.h"

#include <cstdint>

namespace vantrel {

void vlSyncHandler(std::int32_t screenId, CUINodeRef list, const char** unmountKeys, std::int32_t unmountCount,
                   const char** mountKeys, std::int32_t mountCount);
void vlAdjustHandler(std::int32_t screenId, CUINodeRef list, float offset);
void vlEdgeHandler(std::int32_t screenId, CUINodeRef list, bool atEnd);

}  // namespace vantrel
