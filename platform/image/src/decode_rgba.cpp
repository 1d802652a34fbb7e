#include "platform/image/decode_rgba.h"

#include <climits>
#include <cstdlib>

#include "hdr_scanlines.h"

// The product's only copy of the decoder: its symbols stay inside this file. Only the formats
// the product reads are compiled in; the others (among them the 16-bit PNM reader, which reads
// past its buffer) never see a byte.
#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#define STBI_NO_STDIO
#define STBI_ONLY_PNG
#define STBI_ONLY_JPEG
#define STBI_ONLY_HDR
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
#pragma GCC diagnostic ignored "-Wmissing-declarations"
#endif
#include <stb_image.h>
#if defined(__GNUC__)
#pragma GCC diagnostic pop
#endif

namespace platform::image {

void DecodedRGBA::Free::operator()(uint8_t* pixels) const { stbi_image_free(pixels); }

std::optional<DecodedRGBA> decodeRGBA(std::span<const uint8_t> bytes,
                                      const std::function<bool(int width, int height)>& sizeAllowed) {
  if (bytes.empty() || bytes.size() > static_cast<size_t>(INT_MAX)) return std::nullopt;
  const auto length = static_cast<int>(bytes.size());
  int width = 0;
  int height = 0;
  int channels = 0;
  auto allowed = [&sizeAllowed](int w, int h) {
    return w >= 1 && h >= 1 && w <= kMaxDecodeSide && h <= kMaxDecodeSide && (!sizeAllowed || sizeAllowed(w, h));
  };
  if (stbi_info_from_memory(bytes.data(), length, &width, &height, &channels) == 0) return std::nullopt;
  if (!allowed(width, height)) return std::nullopt;
  if (stbi_is_hdr_from_memory(bytes.data(), length) != 0 && !hdrScanlinesComplete(bytes, width, height))
    return std::nullopt;
  stbi_uc* rgba = stbi_load_from_memory(bytes.data(), length, &width, &height, &channels, 4);
  if (rgba == nullptr) return std::nullopt;
  DecodedRGBA decoded;
  decoded.pixels.reset(rgba);
  // A file whose frames disagree with its header is refused as well.
  if (!allowed(width, height)) return std::nullopt;
  decoded.width = width;
  decoded.height = height;
  decoded.channels = channels;
  return decoded;
}

}  // namespace platform::image
