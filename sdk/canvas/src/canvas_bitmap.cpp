#include "canvas/canvas_bitmap.h"

namespace vantrel::canvas {

bool pixelSizeAllowed(int64_t width, int64_t height) {
  return width >= 1 && height >= 1 && width <= kMaxPixelSide && height <= kMaxPixelSide &&
         width * height <= kMaxPixelArea;
}

BitmapPtr adoptBitmap(cairo_surface_t* surface) {
  if (surface == nullptr) return nullptr;
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return nullptr;
  }
  return BitmapPtr(surface, cairo_surface_destroy);
}

BitmapPtr makeBitmap(int64_t width, int64_t height) {
  if (!pixelSizeAllowed(width, height)) return nullptr;
  // Cairo's image surfaces start zero-filled: fully transparent.
  return adoptBitmap(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(width), static_cast<int>(height)));
}

}  // namespace vantrel::canvas
