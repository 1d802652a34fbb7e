/*
 * Counts the pixels whose colour differs from the buffer's first pixel, summing their row indexes,
 * and writes straight RGBA rows as a PNG through the platform image and PNG writer.
 */
#include "runtime/headless_pixels.h"

#include "platform/view/image.h"
#include "platform/view/png.h"

#include <cstdlib>
#include <limits>

namespace vantrel::headless {

PixelCount countNonBackground(const uint8_t* pixels, size_t width, size_t height, size_t bytesPerPixel) {
  PixelCount result;
  if (pixels == nullptr || width == 0 || height == 0 || bytesPerPixel < 3) return result;
  // The first pixel in memory is the reference, and alpha is never compared. For example, with a
  // reference of (10,10,10), a pixel of (30,30,10) differs by 40, which is not above the
  // tolerance, so it is not counted.
  const int r0 = pixels[0], g0 = pixels[1], b0 = pixels[2];
  const uint8_t* p = pixels;
  for (size_t y = 0; y < height; ++y) {
    for (size_t x = 0; x < width; ++x, p += bytesPerPixel) {
      const int difference = std::abs(p[0] - r0) + std::abs(p[1] - g0) + std::abs(p[2] - b0);
      if (difference > kBackgroundTolerance) {
        ++result.count;
        result.rowSum += static_cast<double>(y);
      }
    }
  }
  return result;
}

bool writeRgbaPng(const uint8_t* topFirst, uint32_t width, uint32_t height, const std::string& path) {
  if (topFirst == nullptr || path.empty() || width == 0 || height == 0) return false;
  // The row stride passed on is width * 4 as an int, so wider images are refused.
  if (width > static_cast<uint32_t>(std::numeric_limits<int>::max() / 4)) return false;
  const platform::view::Image image = platform::view::Image::fromStraightRGBA(
      topFirst, static_cast<int>(width), static_cast<int>(height), static_cast<int>(width * 4));
  if (image.isNull()) return false;
  return platform::view::writePng(image, path);
}

}  // namespace vantrel::headless
