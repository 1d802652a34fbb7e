/*
 * Bitmaps are made, adopted and copied here as Cairo ARGB32 surfaces held by shared pointers that
 * destroy the surface on the last release, with every made bitmap passing the same size caps.
 */
#include "canvas/canvas_bitmap.h"

#include <cstring>

namespace vantrel::canvas {

bool pixelSizeAllowed(int64_t width, int64_t height) {
  // The side checks run first, so the product cannot overflow; 16384 × 4096 is exactly the area
  // cap and allowed, 16384 × 4097 is refused.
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

// Rows are copied one by one because the two strides may differ; without readable source data the
// new transparent bitmap is returned as it is.
BitmapPtr copyBitmap(cairo_surface_t* source) {
  unsigned char* from = cairo_image_surface_get_data(source);
  const int width = cairo_image_surface_get_width(source);
  const int height = cairo_image_surface_get_height(source);
  BitmapPtr copy = makeBitmap(width, height);
  if (!copy || from == nullptr) return copy;
  // Cairo requires a flush before writing its data directly and mark_dirty afterwards, so it sees
  // the new pixels.
  cairo_surface_flush(copy.get());
  unsigned char* to = cairo_image_surface_get_data(copy.get());
  const auto fromStride = static_cast<size_t>(cairo_image_surface_get_stride(source));
  const auto toStride = static_cast<size_t>(cairo_image_surface_get_stride(copy.get()));
  for (int y = 0; y < height; ++y) {
    std::memcpy(to + static_cast<size_t>(y) * toStride, from + static_cast<size_t>(y) * fromStride,
                static_cast<size_t>(width) * 4);
  }
  cairo_surface_mark_dirty(copy.get());
  return copy;
}

}  // namespace vantrel::canvas
