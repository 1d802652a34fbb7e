// The core's only messages, on standard output. Texts from scripts are always arguments of a
// fixed format, never the format itself.
#pragma once

#include <cstdint>

namespace cuicore {

void warnResetUnknownProperty(uint32_t id);
void warnClassLayerRangeExhausted(const char* className);
void warnUnsupportedBorderRadius(const char* text);

}  // namespace cuicore
