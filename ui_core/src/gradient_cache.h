// Parsed gradient lists, cached by the hash of their text for the life of the process.
#pragma once

#include <cstdint>

#include "ui_core.h"

namespace cuicore {

// The gradients of a text, owned by the cache, or null when the text is no valid gradient
// list; count (may be null) receives their number or 0.
const CUIGradient* getOrParseGradients(const char* text, uint32_t* count);

}  // namespace cuicore
