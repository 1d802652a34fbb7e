// Process-wide state of the layout core. Main thread only, so plain globals.
#pragma once

#include <cstdint>
#include <vector>

#include "ui_core.h"

namespace cuicore {

constexpr uint16_t kLayerBase = 256;
constexpr uint16_t kLayerPortrait = 257;
constexpr uint16_t kLayerLandscape = 258;

extern CUIMeasureFunc measureFunc;
// Roots made by createNodeRoot and not freed, in creation order.
extern std::vector<CUINodeRef> liveRoots;
// The root of the most recent calculate, or null.
extern CUINodeRef cachedRoot;

// Points per viewport unit, set by each layout pass and condition update.
extern float vw;
extern float vh;
extern float vmin;
extern float vmax;
// The active orientation layer: portrait or landscape.
extern uint16_t current_condition;

extern float safeTop;
extern float safeRight;
extern float safeBottom;
extern float safeLeft;

extern float comfortTop;
extern float comfortRight;
extern float comfortBottom;
extern float comfortLeft;

}  // namespace cuicore
