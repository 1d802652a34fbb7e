#pragma once
// Draws a crop of a surface, in its bitmap's pixels, scaled into a rectangle in points.

#include "canvas/canvas_bitmap.h"

#include <cairo.h>

namespace vantrel::canvas {

struct ImageRect {
  double x, y, w, h;
};

// The crop is widened to whole pixels and cut to the bitmap; an empty crop draws nothing.
// Keeps the current path.
void drawImageCrop(cairo_t* cr, const CanvasImage& image, ImageRect crop, ImageRect target, double alpha);

}  // namespace vantrel::canvas
