/*
 * Copies a Cairo image surface into a tightly packed RGBA byte buffer with straight alpha. It
 * flushes pending drawing, then walks the rows by the surface's stride, splits each native-endian
 * premultiplied ARGB word into its channels and divides the colour channels back by alpha.
 */
#include "canvas/canvas_bitmap.h"

#include <cstring>

namespace vantrel::canvas {

StraightPixels straightPixels(cairo_surface_t* bitmap) {
  StraightPixels out;
  cairo_surface_flush(bitmap);
  const int width = cairo_image_surface_get_width(bitmap);
  const int height = cairo_image_surface_get_height(bitmap);
  const int stride = cairo_image_surface_get_stride(bitmap);
  const unsigned char* rows = cairo_image_surface_get_data(bitmap);
  // A surface without pixel data, or with no width or height, returns the result as it was made,
  // with no bytes.
  if (rows == nullptr || width <= 0 || height <= 0) return out;
  out.width = width;
  out.height = height;
  out.data.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
  uint8_t* target = out.data.data();
  for (int y = 0; y < height; ++y) {
    // Rows may be padded, so each row starts at y times the stride rather than y times width times
    // 4.
    const unsigned char* row = rows + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x, target += 4) {
      uint32_t pixel;  // native-endian ARGB, premultiplied
      std::memcpy(&pixel, row + static_cast<size_t>(x) * 4, 4);
      const uint32_t a = pixel >> 24;
      uint32_t r = (pixel >> 16) & 0xFF;
      uint32_t g = (pixel >> 8) & 0xFF;
      uint32_t b = pixel & 0xFF;
      // Alpha 0 and 255 need no division. Otherwise, for example, premultiplied r 64 at alpha 128
      // becomes 64 * 255 / 128 = 127. The clamp caps channels that exceed their alpha at 255.
      if (a != 0 && a != 255) {
        r = r * 255 / a;
        g = g * 255 / a;
        b = b * 255 / a;
        r = r > 255 ? 255 : r;
        g = g > 255 ? 255 : g;
        b = b > 255 ? 255 : b;
      }
      target[0] = static_cast<uint8_t>(r);
      target[1] = static_cast<uint8_t>(g);
      target[2] = static_cast<uint8_t>(b);
      target[3] = static_cast<uint8_t>(a);
    }
  }
  return out;
}

}  // namespace vantrel::canvas
