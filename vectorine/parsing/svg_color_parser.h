#pragma once
// CSS colour values as SVG uses them.

#include <optional>
#include <string_view>

#include "vectorine/svg_records.h"

namespace vectorine {

// "#rgb", "#rgba", "#rrggbb", "#rrggbbaa", "rgb()", "rgba()", "transparent" and the named
// colours. Not "currentColor", "none" or "url()": those are paints.
std::optional<SVGColor> parseSVGColor(std::string_view text);

bool equalsIgnoringCase(std::string_view a, std::string_view b);

}  // namespace vectorine
