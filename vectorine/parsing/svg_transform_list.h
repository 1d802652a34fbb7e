#pragma once
// The SVG transform attribute grammar.

#include <optional>
#include <string_view>

#include "svg_matrix.h"

namespace vectorine {

// The composed transform of a list; none when the list is malformed (it is then ignored whole).
std::optional<SVGMatrix> parseTransformList(std::string_view text);

}  // namespace vectorine
