#pragma once
// What the headless renders share: counting the pixels that differ from a reference pixel, and
// writing straight RGBA rows as a PNG file.

#include <cstddef>
#include <cstdint>
#include <string>

namespace vantrel::headless {

// The summed difference of red, green and blue above which a pixel is not background.
inline constexpr int kBackgroundTolerance = 40;

struct PixelCount {
  uint64_t count = 0;
  double rowSum = 0;  // sum of the row indexes (from the first row in memory) of counted pixels
};

// Pixels of `width` x `height` packed RGBA rows (`bytesPerPixel` apart, red first) whose red,
// green and blue differ from the first pixel's by more than the tolerance, summed.
PixelCount countNonBackground(const uint8_t* pixels, size_t width, size_t height, size_t bytesPerPixel = 4);

// Writes straight RGBA rows, top row first, as a PNG file through the atomic writer (a planted
// link at `path` is replaced, never followed). A failure is ignored; false then.
bool writeRgbaPng(const uint8_t* topFirst, uint32_t width, uint32_t height, const std::string& path);

}  // namespace vantrel::headless
