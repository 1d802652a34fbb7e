// Readers of the style language's value texts. They change no node: they read a text and the
// viewport, safe-area and comfort values as they are at the time of the call.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace cuicore {

// ---- Colours (packed 0xRRGGBBAA) ----
bool tryParseColor(const char* text, uint32_t& out);
bool parseHexBody(const char* digits, int count, uint32_t& red, uint32_t& green, uint32_t& blue,
                  uint32_t& alpha);
const char* skipSpaces(const char* text);
bool parseCssNumberToken(const char*& cursor, double& value, bool& percent);

// ---- Lengths, in points ----
// Texts are slices: only length bytes are examined (number conversions stop at the first
// byte that cannot continue a number). dynamic is only ever set, never cleared.
bool parse_vw(const char* text, size_t length, float& out, bool& dynamic, float fontSize);
bool parseCalc(const char* text, size_t length, float& out, bool& dynamic, float fontSize);
bool parseSingleValue(const char* text, size_t length, float& out, bool& dynamic,
                      float fontSize);

// Deepest nesting of calc(), min(), max() and clamp() read; deeper texts fail.
constexpr int kMaxLengthNesting = 32;

// ---- Corner radii ----
struct BorderRadiusValue {
  float topLeft;
  float topRight;
  float bottomRight;
  float bottomLeft;
  bool perCorner;  // not all four equal
};
bool parseBorderRadius(const char* text, size_t length, float fontSize, bool& dynamic,
                       BorderRadiusValue& out);

// ---- Transforms ----
// A 3x3 affine matrix stored column by column: (a, b, 0, c, d, 0, tx, ty, 1).
using TransformMatrix = std::array<float, 9>;
constexpr TransformMatrix kIdentityTransform = {1, 0, 0, 0, 1, 0, 0, 0, 1};
TransformMatrix parse_transform(const char* text);

}  // namespace cuicore
