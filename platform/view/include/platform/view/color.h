/*
 * Holds a colour as four doubles, built from doubles, from 8-bit components or as one of three
 * fixed colours.
 */
#pragma once
// A straight (not premultiplied) sRGB colour with components from 0 to 1.

#include <cstdint>

namespace platform::view {

struct Color {
  double red = 0, green = 0, blue = 0, alpha = 1;

  static Color rgba(double r, double g, double b, double a = 1) { return {r, g, b, a}; }
  static Color rgba8(std::uint8_t r, std::uint8_t g, std::uint8_t b, std::uint8_t a = 255) {
    // Each 8-bit component is divided by 255, so 128 becomes about 0.502.
    return {r / 255.0, g / 255.0, b / 255.0, a / 255.0};
  }
  static Color black() { return {0, 0, 0, 1}; }
  static Color white() { return {1, 1, 1, 1}; }
  static Color clear() { return {0, 0, 0, 0}; }

  Color withAlpha(double a) const { return {red, green, blue, a}; }
  // Negating alpha > 0 makes a NaN alpha count as clear too.
  bool isClear() const { return !(alpha > 0); }
  friend bool operator==(const Color&, const Color&) = default;
};

}  // namespace platform::view
