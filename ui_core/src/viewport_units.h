// Whether a style text may depend on the viewport units.
#pragma once

#include <string_view>

namespace cuicore {

// True for texts naming vw, vh, vmin or vmax anywhere, and for var() texts, whose variables
// may. Errs on the side of true: a text it names needlessly is only applied once more.
inline bool mayDependOnViewport(std::string_view text) {
  return text.find("vw") != std::string_view::npos || text.find("vh") != std::string_view::npos ||
         text.find("vmin") != std::string_view::npos ||
         text.find("vmax") != std::string_view::npos || text.find("var(") != std::string_view::npos;
}

}  // namespace cuicore
