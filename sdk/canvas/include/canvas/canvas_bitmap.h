#pragma once
// Bitmaps of the canvas: Cairo ARGB32 image surfaces (premultiplied alpha), shared by reference.

#include <cairo.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace vantrel::canvas {

using BitmapPtr = std::shared_ptr<cairo_surface_t>;

// Caps on every bitmap the canvas makes, drawn or decoded: larger requests get no bitmap.
constexpr int64_t kMaxPixelSide = 16384;
constexpr int64_t kMaxPixelArea = 64LL * 1024 * 1024;

bool pixelSizeAllowed(int64_t width, int64_t height);

// A new, fully transparent bitmap; null when the size is refused or Cairo cannot make it.
BitmapPtr makeBitmap(int64_t width, int64_t height);
// A sound copy of an ARGB32 bitmap's pixels (also of one Cairo has put in an error state).
BitmapPtr copyBitmap(cairo_surface_t* source);
// Takes ownership of a surface; null (and the surface released) when it is in an error state.
BitmapPtr adoptBitmap(cairo_surface_t* surface);

// A picture: one bitmap and its size in points. Immutable once made, so holders may keep it
// after the surface it came from is drawn again or destroyed.
struct CanvasImage {
  BitmapPtr bitmap;
  double width = 0;   // points
  double height = 0;  // points
  int pixelWidth() const { return cairo_image_surface_get_width(bitmap.get()); }
  int pixelHeight() const { return cairo_image_surface_get_height(bitmap.get()); }
};

struct Surface {
  std::shared_ptr<const CanvasImage> image;
  double scale = 1;  // pixels per point
};

// 8-bit RGBA, rows from the top, alpha not premultiplied.
struct StraightPixels {
  std::vector<uint8_t> data;
  int width = 0;
  int height = 0;
};

StraightPixels straightPixels(cairo_surface_t* bitmap);

}  // namespace vantrel::canvas
