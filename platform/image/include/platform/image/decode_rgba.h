#pragma once
// Encoded images (PNG, JPEG and Radiance HDR, the latter reduced to 8 bits) to straight RGBA8
// pixels, four bytes per pixel, rows from the top. Other formats are refused.

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>

namespace platform::image {

struct DecodedRGBA {
  struct Free {
    void operator()(uint8_t* pixels) const;
  };
  int width = 0;
  int height = 0;
  int channels = 0;  // in the file: 1 grey, 2 grey and alpha, 3 RGB, 4 RGBA
  std::unique_ptr<uint8_t, Free> pixels;  // width × height × 4 bytes, from malloc
};

// No side is ever above this, whatever `sizeAllowed` says.
constexpr int kMaxDecodeSide = 16384;

// Decodes `bytes`. The size in the image's header is checked first, against kMaxDecodeSide and
// `sizeAllowed` (when given), before any pixel is decoded. Nothing for bytes that are no image,
// more than 2^31 - 1 bytes, or a size refused.
std::optional<DecodedRGBA> decodeRGBA(std::span<const uint8_t> bytes,
                                      const std::function<bool(int width, int height)>& sizeAllowed = {});

}  // namespace platform::image
