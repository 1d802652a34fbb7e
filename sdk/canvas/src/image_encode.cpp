/*
 * Encodes pixels as PNG or JPEG into memory. PNG takes straight RGBA rows, and a Cairo bitmap is
 * first converted with straightPixels; libpng writes through a callback that appends to a vector.
 * JPEG reads Cairo's premultiplied pixels directly and writes to a buffer that libjpeg allocates.
 * In both writers, library errors longjmp back to a setjmp in the writer, which cleans up and
 * reports failure.
 */
#include "canvas/image_codec.h"

#include <jpeglib.h>
#include <png.h>

#include <bit>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>

namespace vantrel::canvas {
namespace {

void appendPng(png_structp png, png_bytep data, png_size_t length) {
  // The io pointer is the vector that writePng registers with png_set_write_fn.
  auto* out = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  out->insert(out->end(), data, data + length);
}

// Output goes to memory, so a flush has nothing to do.
void flushNothing(png_structp) {}

// Everything libpng may jump out of lives outside this function's setjmp frame.
bool writePng(uint32_t width, uint32_t height, std::vector<png_bytep>& rows, std::vector<uint8_t>& out) {
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
  if (png == nullptr) return false;
  png_infop info = png_create_info_struct(png);
  // Any libpng error later in this function longjmps back here; both structs are then destroyed.
  if (info == nullptr || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, info != nullptr ? &info : nullptr);
    return false;
  }
  png_set_write_fn(png, &out, appendPng, flushNothing);
  // 8 bits per channel, RGBA, no interlacing.
  png_set_IHDR(png, info, width, height, 8, PNG_COLOR_TYPE_RGB_ALPHA, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png, info);
  png_write_image(png, rows.data());
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

// manager is the first member, so the jpeg_error_mgr pointer in info->err can be cast back to the
// whole JpegError.
struct JpegError {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
};

// Replaces libjpeg's default error_exit, which ends the process, with a jump back to writeJpeg's
// setjmp.
void jpegFailed(j_common_ptr info) { std::longjmp(reinterpret_cast<JpegError*>(info->err)->jump, 1); }
// Silences libjpeg's warnings and trace messages.
void jpegQuiet(j_common_ptr, int) {}

bool writeJpeg(cairo_surface_t* bitmap, unsigned char** buffer, unsigned long* size) {
  const int width = cairo_image_surface_get_width(bitmap);
  const int height = cairo_image_surface_get_height(bitmap);
  const int stride = cairo_image_surface_get_stride(bitmap);
  unsigned char* data = cairo_image_surface_get_data(bitmap);
  jpeg_compress_struct info;
  JpegError error;
  info.err = jpeg_std_error(&error.manager);
  error.manager.error_exit = jpegFailed;
  error.manager.emit_message = jpegQuiet;
  // Armed before jpeg_create_compress, so every later libjpeg failure lands here.
  if (setjmp(error.jump)) {
    jpeg_destroy_compress(&info);
    return false;
  }
  jpeg_create_compress(&info);
  // libjpeg allocates and grows *buffer; encodeJpeg frees it.
  jpeg_mem_dest(&info, buffer, size);
  info.image_width = static_cast<JDIMENSION>(width);
  info.image_height = static_cast<JDIMENSION>(height);
  info.input_components = 4;
  // Cairo's pixels read as they are: premultiplied colour is colour over black, which is what a
  // format without alpha keeps.
  info.in_color_space = std::endian::native == std::endian::little ? JCS_EXT_BGRX : JCS_EXT_XRGB;
  jpeg_set_defaults(&info);
  // TRUE limits the quantisation tables to baseline-compatible values.
  jpeg_set_quality(&info, 92, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = data + static_cast<size_t>(info.next_scanline) * static_cast<size_t>(stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  return true;
}

}  // namespace

std::optional<std::vector<uint8_t>> encodePng(std::span<const uint8_t> rgba, uint32_t width, uint32_t height) {
  // Computed in size_t so width * 4 does not overflow 32 bits.
  const size_t stride = size_t{width} * 4;
  // The buffer must hold exactly width * height pixels; zero sizes are rejected.
  if (width == 0 || height == 0 || rgba.size() != stride * height) return std::nullopt;
  std::vector<png_bytep> rows(height);
  // libpng's row type is non-const, but rows are only read while writing.
  for (uint32_t y = 0; y < height; ++y) rows[y] = const_cast<png_bytep>(rgba.data() + y * stride);
  std::vector<uint8_t> out;
  if (!writePng(width, height, rows, out) || out.empty()) return std::nullopt;
  return out;
}

std::optional<std::vector<uint8_t>> encodePng(cairo_surface_t* bitmap) {
  const StraightPixels pixels = straightPixels(bitmap);
  // straightPixels signals failure with empty data.
  if (pixels.data.empty()) return std::nullopt;
  return encodePng(pixels.data, static_cast<uint32_t>(pixels.width), static_cast<uint32_t>(pixels.height));
}

std::optional<std::vector<uint8_t>> encodeJpeg(cairo_surface_t* bitmap) {
  // Flushes pending drawing before the pixels are read.
  cairo_surface_flush(bitmap);
  if (cairo_image_surface_get_data(bitmap) == nullptr || cairo_image_surface_get_width(bitmap) <= 0 ||
      cairo_image_surface_get_height(bitmap) <= 0) {
    return std::nullopt;
  }
  unsigned char* buffer = nullptr;
  unsigned long size = 0;
  const bool written = writeJpeg(bitmap, &buffer, &size);
  std::optional<std::vector<uint8_t>> out;
  // The output is copied into a vector and the libjpeg buffer is freed either way, including after
  // a failure.
  if (written && buffer != nullptr && size > 0) out.emplace(buffer, buffer + size);
  std::free(buffer);
  return out;
}

}  // namespace vantrel::canvas
