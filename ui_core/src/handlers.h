// The host callback registry: one callback per property id and type, plus the single
// transform and gradients callbacks.
#pragma once

#include <cstdint>

#include "ui_core.h"

namespace cuicore {

extern CUIMatrixHandler matrixHandler;
extern CUIGradientsHandler gradientsHandler;

// Call the callback of id of that type when one is registered; otherwise nothing.
void invokeSetFloatHandler(CUINodeRef node, uint32_t id, float value);
void invokeSetStringHandler(CUINodeRef node, uint32_t id, const char* text);
void invokeSetUIntHandler(CUINodeRef node, uint32_t id, uint32_t color);
void invokeResetHandler(CUINodeRef node, uint32_t id);
void invokeMatrixHandler(CUINodeRef node, const float* matrix);

bool hasFloatHandler(uint32_t id);

}  // namespace cuicore
