#include "canvas/image_codec.h"

#include <climits>
#include <cstring>

// Our own private copy of the decoder: its symbols stay inside this file.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_MAX_DIMENSIONS 16384
#if defined(__GNUC__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wconversion"
#pragma GCC diagnostic ignored "-Wsign-conversion"
#pragma GCC diagnostic ignored "-Wshadow"
#pragma GCC diagnostic ignored "-Wdouble-promotion"
#pragma GCC diagnostic ignored "-Wcast-qual"
#pragma GCC diagnostic ignored "-Wold-style-cast"
#pragma GCC diagnostic ignored "-Wuseless-cast"
#pragma GCC diagnostic ignored "-Wimplicit-fallthrough"
#pragma GCC diagnostic ignored "-Wunused-function"
#pragma GCC diagnostic ignored "-Wduplicated-branches"
#pragma GCC diagnostic ignored "-Wnull-dereference"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace vantrel::canvas {

BitmapPtr decodeImage(std::span<const uint8_t> bytes) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return nullptr;
  const auto length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  // The size is checked before any pixel is decoded.
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) return nullptr;
  if (!pixelSizeAllowed(width, height)) return nullptr;
  stbi_uc* rgba = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (rgba == nullptr) return nullptr;
  BitmapPtr bitmap = pixelSizeAllowed(width, height) ? makeBitmap(width, height) : nullptr;
  if (bitmap) {
    cairo_surface_flush(bitmap.get());
    unsigned char* rows = cairo_image_surface_get_data(bitmap.get());
    const int stride = cairo_image_surface_get_stride(bitmap.get());
    const stbi_uc* source = rgba;
    for (int y = 0; y < height; ++y) {
      unsigned char* row = rows + static_cast<size_t>(y) * static_cast<size_t>(stride);
      for (int x = 0; x < width; ++x, source += 4) {
        const uint32_t a = source[3];
        const uint32_t r = (source[0] * a + 127) / 255;
        const uint32_t g = (source[1] * a + 127) / 255;
        const uint32_t b = (source[2] * a + 127) / 255;
        const uint32_t pixel = (a << 24) | (r << 16) | (g << 8) | b;  // native-endian ARGB, premultiplied
        std::memcpy(row + static_cast<size_t>(x) * 4, &pixel, 4);
      }
    }
    cairo_surface_mark_dirty(bitmap.get());
  }
  stbi_image_free(rgba);
  return bitmap;
}

}  // namespace vantrel::canvas
