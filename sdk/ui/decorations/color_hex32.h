#pragma once
// Packed colours from the style core (0xRRGGBBAA) as view colours.

#include "platform/view/color.h"

#include <cstdint>

namespace vantrel {

// Each 8-bit component divided by 255, in sRGB.
inline platform::view::Color colorFromHex32(std::uint32_t packed) {
  return platform::view::Color::rgba8(static_cast<std::uint8_t>(packed >> 24), static_cast<std::uint8_t>(packed >> 16),
                                      static_cast<std::uint8_t>(packed >> 8), static_cast<std::uint8_t>(packed));
}

}  // namespace vantrel
