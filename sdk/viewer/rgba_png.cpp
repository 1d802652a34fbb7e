/*
 * Encodes a tightly packed RGBA buffer as an 8-bit RGBA PNG in memory, with libpng writing through
 * a callback that appends to a vector.
 */
#include "viewer/rgba_png.h"

#include <png.h>

#include <csetjmp>

namespace vantrel {
namespace {

void append(png_structp png, png_bytep data, png_size_t length) {
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

void flushNothing(png_structp) {}

// Everything libpng may jump out of lives outside this function's setjmp frame.
bool write(std::vector<png_bytep>& rows, uint32_t width, uint32_t height, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // libpng reports errors by longjmp back to this point; that path frees the structs and answers
  // false.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, append, flushNothing);
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> encodeRgbaPng(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
  const size_t stride = size_t{width} * 4;
  // The buffer must hold exactly width*4 bytes per row: 2x3 pixels need 24 bytes, and any other
  // size fails.
  if (width == 0 || height == 0 || rgba.size() != stride * height) return std::nullopt;
  std::vector<png_bytep> rows(height);
  // The row pointers point into the caller's buffer, one every stride bytes, without copying it.
  for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba.data() + y * stride);
  std::vector<uint8_t> out;
  if (!write(rows, width, height, out)) return std::nullopt;
  return out;
}

}  // namespace vantrel
