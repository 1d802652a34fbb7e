/*
 * Accepts a KTX 1 buffer only when its header, and the size word before each mip level, agree with
 * the bytes actually present. Filament's KTX reader trusts the header, so this keeps it from
 * reading past the end. The header fields are read as native-order words after the identifier,
 * then each level is walked in turn.
 */
#include "ktx1_check.h"

#include <array>
#include <cstring>

namespace creator3d {
namespace {

constexpr std::array<uint8_t, 12> kIdentifier = {0xAB, 'K', 'T', 'X', ' ', '1', '1', 0xBB, '\r', '\n', 0x1A, '\n'};
// A file written in the other byte order shows a swapped value in this field and is refused.
constexpr uint32_t kNativeEndian = 0x04030201;
constexpr size_t kHeaderSize = 64;

uint32_t readWord(const uint8_t* at) {
  uint32_t value;
  std::memcpy(&value, at, 4);
  return value;
}

// Bytes per pixel of the formats a cube map for lighting comes in; 0 for others.
uint32_t bytesPerPixel(uint32_t internalFormat) {
  switch (internalFormat) {
    case 0x8C3A:  // R11F_G11F_B10F
    case 0x8C3D:  // RGB9_E5
    case 0x8058:  // RGBA8
    case 0x8C43:  // SRGB8_ALPHA8
      return 4;
    case 0x881A:  // RGBA16F
      return 8;
    case 0x8814:  // RGBA32F
      return 16;
    default:
      return 0;
  }
}

}  // namespace

bool isKtx1CubeMap(const uint8_t* bytes, size_t length) {
  if (bytes == nullptr || length < kHeaderSize) return false;
  if (std::memcmp(bytes, kIdentifier.data(), kIdentifier.size()) != 0) return false;
  const auto field = [bytes](size_t index) { return readWord(bytes + 12 + index * 4); };
  struct {
    uint32_t endianness, glInternalFormat, pixelWidth, pixelHeight, pixelDepth, numberOfArrayElements,
        numberOfFaces, numberOfMipmapLevels, bytesOfKeyValueData;
  } h{field(0), field(4), field(6), field(7), field(8), field(9), field(10), field(11), field(12)};
  if (h.endianness != kNativeEndian || h.numberOfFaces != 6 || h.numberOfArrayElements != 0 || h.pixelDepth != 0) {
    return false;
  }
  const uint32_t bpp = bytesPerPixel(h.glInternalFormat);
  if (bpp == 0 || h.pixelWidth == 0 || h.pixelWidth != h.pixelHeight || h.pixelWidth > 16384) return false;
  // The full mip chain for a width: 256 gives 9 levels (256 down to 1), and a header claiming more
  // is refused.
  uint32_t maxLevels = 1;
  while ((h.pixelWidth >> maxLevels) != 0) ++maxLevels;
  if (h.numberOfMipmapLevels == 0 || h.numberOfMipmapLevels > maxLevels) return false;
  if (h.bytesOfKeyValueData > length - kHeaderSize || h.bytesOfKeyValueData % 4 != 0) return false;
  size_t at = kHeaderSize + h.bytesOfKeyValueData;
  for (uint32_t level = 0; level < h.numberOfMipmapLevels; ++level) {
    const uint64_t side = h.pixelWidth >> level;
    // Each level holds a size word for one face, then six faces: RGBA16F at side 64 gives 64×64×8
    // = 32768 bytes per face, 196608 for the level.
    const uint64_t faceSize = side * side * bpp;
    // `at` never passes `length`, so neither subtraction can wrap.
    if (length - at < 4 || readWord(bytes + at) != faceSize) return false;
    at += 4;
    if (length - at < faceSize * 6) return false;
    at += static_cast<size_t>(faceSize * 6);
  }
  return true;
}

}  // namespace creator3d
