// Parsed gradient lists, cached by their trimmed text for the life of the process.
#pragma once

#include <cstdint>
#include <vector>

#include "ui_core.h"

namespace cuicore {

// A parsed list: each gradient's stops point into the list's own stop array.
struct GradientList {
  bool ok = false;
  std::vector<CUIGradient> gradients;
  std::vector<CUIGradientStop> stops;
};

// The gradients of a text, or null when the text is no valid gradient list; count (may be
// null) receives their number or 0. Owned by the cache, except for texts in viewport units,
// which are never cached: their array stays valid until the next call.
const CUIGradient* getOrParseGradients(const char* text, uint32_t* count);

// Whether the text's list is cached: texts in viewport units read the viewport of the
// moment, so a cached result would go stale.
bool gradientTextIsCacheable(const char* text);

// Parses a list without the cache.
GradientList parseGradientList(const char* text);

}  // namespace cuicore
