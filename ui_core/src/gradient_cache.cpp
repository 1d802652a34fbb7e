#include "gradient_cache.h"

namespace cuicore {

// No gradient syntax is read yet: every text is refused.
const CUIGradient* getOrParseGradients(const char*, uint32_t* count) {
  if (count) *count = 0;
  return nullptr;
}

}  // namespace cuicore
