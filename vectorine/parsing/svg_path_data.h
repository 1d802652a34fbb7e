#pragma once
// The path data grammar of the `d` attribute.

#include <string_view>
#include <vector>

#include "vectorine/svg_records.h"

namespace vectorine {

struct SVGPathDataResult {
  std::vector<SVGSubpath> subpaths;  // in the element's own coordinates
  bool overLimit = false;            // more commands than one path may hold
};

// Reads up to the first error and keeps what came before it.
SVGPathDataResult parseSVGPathData(std::string_view text);

}  // namespace vectorine
