#pragma once
// A bitmap in Cairo's native format (32-bit premultiplied ARGB in native byte order), shared by
// reference: copies of an Image point at the same pixels.

#include <cstdint>
#include <memory>
#include <string>

typedef struct _cairo_surface cairo_surface_t;

namespace platform::view {

class Image {
 public:
  Image() = default;
  // A new transparent bitmap; an empty image when the size is not positive or too large.
  static Image create(int width, int height);
  // Adopts a reference to an existing image surface (any other surface gives an empty image).
  static Image fromSurface(cairo_surface_t* surface);
  // Copies straight (not premultiplied) RGBA rows, top row first.
  static Image fromStraightRGBA(const std::uint8_t* pixels, int width, int height, int stride);

  bool isNull() const { return !surface_; }
  explicit operator bool() const { return !isNull(); }
  int width() const;
  int height() const;
  cairo_surface_t* surface() const { return surface_.get(); }

  // One pixel as straight RGBA bytes; zeros outside the image.
  struct Pixel {
    std::uint8_t r = 0, g = 0, b = 0, a = 0;
    friend bool operator==(const Pixel&, const Pixel&) = default;
  };
  Pixel pixel(int x, int y) const;

  Image copy() const;  // a deep copy with its own pixels

 private:
  std::shared_ptr<cairo_surface_t> surface_;
};

}  // namespace platform::view
