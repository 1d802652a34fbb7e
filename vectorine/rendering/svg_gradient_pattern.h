#pragma once
// Cairo patterns for the gradient paints.

#include <cairo.h>

#include <memory>

#include "vectorine/svg_records.h"

namespace vectorine {

struct CairoPatternDeleter {
  void operator()(cairo_pattern_t* pattern) const { cairo_pattern_destroy(pattern); }
};
using CairoPattern = std::unique_ptr<cairo_pattern_t, CairoPatternDeleter>;

// A pattern in drawing coordinates; none without stops, with a transform that cannot be
// inverted or when Cairo refuses it.
CairoPattern makeGradientPattern(const SVGLinearGradient& gradient);
CairoPattern makeGradientPattern(const SVGRadialGradient& gradient);

}  // namespace vectorine
