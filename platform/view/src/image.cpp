/*
 * Wraps Cairo ARGB32 image surfaces in a shared_ptr whose deleter destroys them, so copies of an
 * Image share one surface, and a failed creation leaves a null Image. Pixels come in as straight
 * RGBA and are stored premultiplied. pixel() reverses the premultiplication, and copy() paints
 * into a separate surface.
 */
#include "platform/view/image.h"

#include <cairo.h>

#include <cstring>

namespace platform::view {

namespace {
constexpr int kMaxSide = 32768;

std::shared_ptr<cairo_surface_t> own(cairo_surface_t* surface) {
  return std::shared_ptr<cairo_surface_t>(surface, cairo_surface_destroy);
}
}  // namespace

Image Image::create(int width, int height) {
  Image image;
  // Non-positive sizes and sides above kMaxSide give a null Image rather than a Cairo error
  // surface.
  if (width <= 0 || height <= 0 || width > kMaxSide || height > kMaxSide) return image;
  cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, width, height);
  if (cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS) {
    cairo_surface_destroy(surface);
    return image;
  }
  image.surface_ = own(surface);
  return image;
}

Image Image::fromSurface(cairo_surface_t* surface) {
  Image image;
  if (!surface || cairo_surface_status(surface) != CAIRO_STATUS_SUCCESS ||
      cairo_surface_get_type(surface) != CAIRO_SURFACE_TYPE_IMAGE)
    return image;
  // Takes its own reference, so the caller still owns the surface it passed and must release it.
  image.surface_ = own(cairo_surface_reference(surface));
  return image;
}

Image Image::fromStraightRGBA(const std::uint8_t* pixels, int width, int height, int stride) {
  Image image = create(width, height);
  // Rows shorter than width×4 bytes are rejected.
  if (image.isNull() || !pixels || stride < width * 4) return {};
  // Flushing before writing the data directly, and marking the surface dirty afterwards, is what
  // Cairo requires for direct access to surface memory.
  cairo_surface_flush(image.surface());
  unsigned char* data = cairo_image_surface_get_data(image.surface());
  const int dstStride = cairo_image_surface_get_stride(image.surface());
  for (int y = 0; y < height; ++y) {
    const std::uint8_t* src = pixels + static_cast<std::size_t>(y) * stride;
    auto* dst = reinterpret_cast<std::uint32_t*>(data + static_cast<std::size_t>(y) * dstStride);
    for (int x = 0; x < width; ++x) {
      const unsigned a = src[4 * x + 3];
      // Premultiply with rounding: red 255 at alpha 128 stores (32640 + 127) / 255 = 128.
      const unsigned r = (src[4 * x] * a + 127) / 255;
      const unsigned g = (src[4 * x + 1] * a + 127) / 255;
      const unsigned b = (src[4 * x + 2] * a + 127) / 255;
      // A native-endian word with alpha in the top byte, which is the CAIRO_FORMAT_ARGB32 layout.
      dst[x] = (a << 24) | (r << 16) | (g << 8) | b;
    }
  }
  cairo_surface_mark_dirty(image.surface());
  return image;
}

int Image::width() const { return surface_ ? cairo_image_surface_get_width(surface_.get()) : 0; }
int Image::height() const { return surface_ ? cairo_image_surface_get_height(surface_.get()) : 0; }

Image::Pixel Image::pixel(int x, int y) const {
  if (!surface_ || x < 0 || y < 0 || x >= width() || y >= height()) return {};
  cairo_surface_flush(surface_.get());
  const unsigned char* data = cairo_image_surface_get_data(surface_.get());
  const int stride = cairo_image_surface_get_stride(surface_.get());
  std::uint32_t v;
  std::memcpy(&v, data + static_cast<std::size_t>(y) * stride + 4 * x, 4);
  const unsigned a = v >> 24;
  // A fully transparent pixel carries no colour, so the default Pixel is returned.
  if (a == 0) return {};
  // Undoes the premultiplication with rounding, capped at 255: a stored 128 at alpha 128 gives
  // (32640 + 64) / 128 = 255.
  auto straight = [a](unsigned c) { return static_cast<std::uint8_t>(std::min(255u, (c * 255 + a / 2) / a)); };
  return {straight((v >> 16) & 0xff), straight((v >> 8) & 0xff), straight(v & 0xff), static_cast<std::uint8_t>(a)};
}

Image Image::copy() const {
  if (!surface_) return {};
  Image out = create(width(), height());
  if (out.isNull()) return out;
  cairo_t* cr = cairo_create(out.surface());
  // The SOURCE operator replaces the blank destination's pixels, alpha included, instead of
  // blending onto them.
  cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(cr, surface_.get(), 0, 0);
  cairo_paint(cr);
  cairo_destroy(cr);
  return out;
}

}  // namespace platform::view
