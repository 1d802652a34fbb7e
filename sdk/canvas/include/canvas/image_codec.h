#pragma once
// Encoded images to bitmaps and back.

#include "canvas/canvas_bitmap.h"

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace vantrel::canvas {

// PNG, JPEG or Radiance HDR; null for bytes that are no image in these formats
// or an image beyond the bitmap caps.
BitmapPtr decodeImage(std::span<const uint8_t> bytes);

// PNG with straight alpha.
std::optional<std::vector<uint8_t>> encodePng(cairo_surface_t* bitmap);
// PNG of straight RGBA pixels, rows top first; none when the sizes do not match the bytes.
std::optional<std::vector<uint8_t>> encodePng(std::span<const uint8_t> rgba, uint32_t width, uint32_t height);
// JPEG at quality 92; transparent pixels come out as if drawn over black.
std::optional<std::vector<uint8_t>> encodeJpeg(cairo_surface_t* bitmap);

}  // namespace vantrel::canvas
