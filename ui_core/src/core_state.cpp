/*
 * Defines the shared layout globals. The viewport units are zero until they are first set, and the
 * comfort insets start at 12, 16, 8 and 16 (top, right, bottom, left).
 */
#include "core_state.h"

namespace cuicore {

CUIMeasureFunc measureFunc = nullptr;
std::vector<CUINodeRef> liveRoots;
CUINodeRef cachedRoot = nullptr;

float vw = 0.0f;
float vh = 0.0f;
float vmin = 0.0f;
float vmax = 0.0f;
uint16_t current_condition = kLayerPortrait;

float safeTop = 0.0f;
float safeRight = 0.0f;
float safeBottom = 0.0f;
float safeLeft = 0.0f;

float comfortTop = 12.0f;
float comfortRight = 16.0f;
float comfortBottom = 8.0f;
float comfortLeft = 16.0f;

}  // namespace cuicore
