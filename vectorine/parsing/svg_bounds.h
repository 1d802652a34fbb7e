#pragma once
// The exact bounds of cubic outlines: the curves' extrema, not their control points.

#include <vector>

#include "vectorine/svg_records.h"

namespace vectorine {

// An empty rectangle at the origin when there are no subpaths.
SVGRect boundsOfSubpaths(const std::vector<SVGSubpath>& subpaths);

}  // namespace vectorine
