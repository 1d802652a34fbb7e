#include "hdr_scanlines.h"

#include <cstddef>
#include <optional>

namespace platform::image {

namespace {

// Where the pixels begin: after the resolution line, which follows the first empty line of the
// header (the signature line being the first).
std::optional<size_t> pixelsStart(std::span<const uint8_t> bytes) {
  size_t at = 0;
  auto nextLine = [&]() -> std::optional<size_t> {  // the length of the line at `at`, passing it
    for (size_t i = at; i < bytes.size(); ++i) {
      if (bytes[i] == '\n') {
        const size_t length = i - at;
        at = i + 1;
        return length;
      }
    }
    return std::nullopt;
  };
  if (!nextLine()) return std::nullopt;  // the signature
  for (;;) {
    const std::optional<size_t> length = nextLine();
    if (!length) return std::nullopt;
    if (*length == 0) break;
  }
  if (!nextLine()) return std::nullopt;  // the resolution
  return at;
}

}  // namespace

bool hdrScanlinesComplete(std::span<const uint8_t> bytes, int width, int height) {
  const std::optional<size_t> start = pixelsStart(bytes);
  if (!start || width < 1 || height < 1) return false;
  size_t at = *start;
  auto has = [&](uint64_t count) { return bytes.size() - at >= count; };
  const auto w = static_cast<uint64_t>(width);
  // Too narrow or too wide to be run-length coded: flat RGBE pixels throughout.
  if (width < 8 || width >= 32768) return has(w * static_cast<uint64_t>(height) * 4);
  for (int row = 0; row < height; ++row) {
    if (!has(4)) return false;
    const uint8_t* head = bytes.data() + at;
    // A row that does not start as a coded one begins flat pixels up to the end of the image.
    if (head[0] != 2 || head[1] != 2 || (head[2] & 0x80) != 0)
      return has(w * static_cast<uint64_t>(height - row) * 4);
    if (((head[2] << 8) | head[3]) != width) return true;
    at += 4;
    for (int channel = 0; channel < 4; ++channel) {
      for (int x = 0; x < width;) {
        if (!has(1)) return false;
        int count = bytes[at++];
        if (count > 128) {  // a run: one value repeated
          count -= 128;
          if (count > width - x) return true;
          if (!has(1)) return false;
          ++at;
        } else {  // a dump: count values
          if (count == 0) return false;
          if (count > width - x) return true;
          if (!has(static_cast<uint64_t>(count))) return false;
          at += static_cast<size_t>(count);
        }
        x += count;
      }
    }
  }
  return true;
}

}  // namespace platform::image
