/*
 * Decodes encoded image bytes to RGBA with the platform decoder and copies them into a new Cairo
 * bitmap. Each pixel is premultiplied and packed into a native 32-bit word.
 */
#include "canvas/image_codec.h"

#include "platform/image/decode_rgba.h"

#include <cstring>

namespace vantrel::canvas {

BitmapPtr decodeImage(std::span<const uint8_t> bytes) {
  // The size is checked before any pixel is decoded.
  std::optional<platform::image::DecodedRGBA> decoded = platform::image::decodeRGBA(bytes, pixelSizeAllowed);
  if (!decoded) return nullptr;
  const int width = decoded->width;
  const int height = decoded->height;
  BitmapPtr bitmap = makeBitmap(width, height);
  if (!bitmap) return nullptr;
  // Flushes before writing to the surface's memory directly, and marks it dirty afterwards.
  cairo_surface_flush(bitmap.get());
  unsigned char* rows = cairo_image_surface_get_data(bitmap.get());
  // Rows are addressed by stride, which may be wider than width * 4.
  const int stride = cairo_image_surface_get_stride(bitmap.get());
  const uint8_t* source = decoded->pixels.get();
  for (int y = 0; y < height; ++y) {
    unsigned char* row = rows + static_cast<size_t>(y) * static_cast<size_t>(stride);
    for (int x = 0; x < width; ++x, source += 4) {
      const uint32_t a = source[3];
      // Rounded premultiply: red 200 at alpha 128 gives (25600 + 127) / 255 = 100.
      const uint32_t r = (source[0] * a + 127) / 255;
      const uint32_t g = (source[1] * a + 127) / 255;
      const uint32_t b = (source[2] * a + 127) / 255;
      const uint32_t pixel = (a << 24) | (r << 16) | (g << 8) | b;  // native-endian ARGB, premultiplied
      std::memcpy(row + static_cast<size_t>(x) * 4, &pixel, 4);
    }
  }
  cairo_surface_mark_dirty(bitmap.get());
  return bitmap;
}

}  // namespace vantrel::canvas
