// Colour texts: rgb()/rgba(), hexadecimal digits and fourteen names.
#include <cmath>
#include <cstring>

#include "c_locale.h"
#include "fnv_hash.h"
#include "style_parser.h"
#include "ui_core.h"

namespace cuicore {
namespace {

bool isSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

// Value of one hexadecimal digit in either case, or -1 for any other character.
int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

// A pair of characters as a base-16 number, read up to its first non-digit.
uint32_t hexPair(const char* pair) {
  const int high = hexDigit(pair[0]);
  if (high < 0) return 0;
  const int low = hexDigit(pair[1]);
  return low < 0 ? static_cast<uint32_t>(high) : static_cast<uint32_t>(high * 16 + low);
}

// The prefix must be lowercase: only the text side is folded. A text shorter than the prefix fails
// at its NUL.
bool startsWithNoCase(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    char c = *text;
    if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    if (c != *prefix) return false;
  }
  return true;
}

// Rounded half away from zero and clamped to a byte; NaN gives 0.
uint32_t toChannel(double value) {
  // NaN is the only value that is unequal to itself.
  if (!(value == value)) return 0;
  const double rounded = std::round(value);
  if (rounded <= 0.0) return 0;
  if (rounded >= 255.0) return 255;
  return static_cast<uint32_t>(rounded);
}

// A percentage is scaled so that 100% gives 255; for example 50% gives 127.5, which toChannel
// rounds to 128.
double colorChannel(double value, bool percent) { return percent ? value * 255.0 / 100.0 : value; }

// A plain number from 0 to 1 is a fraction (0.5 gives 127.5, then 128); above 1 it is taken as a
// byte value already, so 128 stays 128.
double alphaChannel(double value, bool percent) {
  if (percent) return value * 255.0 / 100.0;
  if (value >= 0.0 && value <= 1.0) return value * 255.0;
  return value;
}

// RGBA with red in the top byte, so pure red is 0xFF0000FF.
uint32_t pack(uint32_t r, uint32_t g, uint32_t b, uint32_t a) {
  return (r << 24) | (g << 16) | (b << 8) | a;
}

// p points just past "rgb(" or "rgba(". It succeeds only when the arguments end at ')'; nothing
// after the ')' is checked.
bool parseFunctional(const char* p, bool withAlpha, uint32_t& out) {
  p = skipSpaces(p);
  uint32_t rgb[3] = {0, 0, 0};
  uint32_t alpha = 255;
  // A hexadecimal colour inside the function keeps only its red, green and blue; under rgba the
  // alpha comes from the next argument.
  if (*p == '#') {
    const char* digits = p + 1;
    const char* end = digits;
    while (*end && *end != ',' && *end != ')') ++end;
    // More than eight digits are refused before parseHexBody reads them.
    if (end - digits > 8) return false;
    uint32_t ignoredAlpha = 0;
    if (!parseHexBody(digits, static_cast<int>(end - digits), rgb[0], rgb[1], rgb[2],
                      ignoredAlpha)) {
      return false;
    }
    p = end;
    if (withAlpha) {
      p = skipSpaces(p);
      if (*p != ',') return false;
      ++p;
      double value = 0.0;
      bool percent = false;
      if (!parseCssNumberToken(p, value, percent)) return false;
      alpha = toChannel(alphaChannel(value, percent));
    }
  } else {
    // Each argument may carry a '%' and spaces around it, so "rgb( 10 , 50% , 3 )" is accepted.
    const int count = withAlpha ? 4 : 3;
    for (int i = 0; i < count; ++i) {
      if (i > 0) {
        if (*p != ',') return false;
        ++p;
      }
      double value = 0.0;
      bool percent = false;
      if (!parseCssNumberToken(p, value, percent)) return false;
      if (i < 3) {
        rgb[i] = toChannel(colorChannel(value, percent));
      } else {
        alpha = toChannel(alphaChannel(value, percent));
      }
    }
  }
  p = skipSpaces(p);
  if (*p != ')') return false;
  out = pack(rgb[0], rgb[1], rgb[2], alpha);
  return true;
}

// Matched by the hash of the whole text, so the case must match exactly and no spaces may surround
// the name.
bool namedColor(const char* text, uint32_t& out) {
  switch (fnv1aCString(text)) {
    case fnv1a("black"): out = 0x000000FFu; return true;
    case fnv1a("white"): out = 0xFFFFFFFFu; return true;
    case fnv1a("red"): out = 0xFF0000FFu; return true;
    case fnv1a("green"): out = 0x00FF00FFu; return true;
    case fnv1a("blue"): out = 0x0000FFFFu; return true;
    case fnv1a("yellow"): out = 0xFFFF00FFu; return true;
    case fnv1a("cyan"): out = 0x00FFFFFFu; return true;
    case fnv1a("magenta"): out = 0xFF00FFFFu; return true;
    case fnv1a("gray"): out = 0x808080FFu; return true;
    case fnv1a("orange"): out = 0xFFA500FFu; return true;
    case fnv1a("purple"): out = 0x800080FFu; return true;
    case fnv1a("brown"): out = 0xA52A2AFFu; return true;
    case fnv1a("transparent"): out = 0x00000000u; return true;
    // Unlike "transparent", which is black with zero alpha, "clear" is white with zero alpha.
    case fnv1a("clear"): out = 0xFFFFFF00u; return true;
    default: return false;
  }
}

}  // namespace

const char* skipSpaces(const char* text) {
  while (isSpace(*text)) ++text;
  return text;
}

// On success cursor moves past the number, an optional '%' and the spaces after it; on failure
// cursor is left unchanged.
bool parseCssNumberToken(const char*& cursor, double& value, bool& percent) {
  const char* p = skipSpaces(cursor);
  if (!*p) return false;
  char* end = nullptr;
  const double number = cStrtod(p, &end);
  if (end == p) return false;
  p = skipSpaces(end);
  percent = *p == '%';
  if (percent) ++p;
  cursor = skipSpaces(p);
  value = number;
  return true;
}

bool parseHexBody(const char* digits, int count, uint32_t& red, uint32_t& green, uint32_t& blue,
                  uint32_t& alpha) {
  alpha = 255;
  // Short form: each digit is repeated by multiplying by 17, so 'a' gives 10 * 17 = 170 (0xAA).
  // Invalid digits count as 0.
  if (count == 3 || count == 4) {
    uint32_t channel[4] = {0, 0, 0, 255};
    for (int i = 0; i < count; ++i) {
      const int d = hexDigit(digits[i]);
      channel[i] = 17u * static_cast<uint32_t>(d < 0 ? 0 : d);
    }
    red = channel[0];
    green = channel[1];
    blue = channel[2];
    alpha = channel[3];
    return true;
  }
  // Any count other than 3, 4, 6 or 8 is refused.
  if (count == 6 || count == 8) {
    red = hexPair(digits);
    green = hexPair(digits + 2);
    blue = hexPair(digits + 4);
    if (count == 8) alpha = hexPair(digits + 6);
    return true;
  }
  return false;
}

bool tryParseColor(const char* text, uint32_t& out) {
  if (!text || !*text) return false;
  if (startsWithNoCase(text, "rgba(")) return parseFunctional(text + 5, true, out);
  if (startsWithNoCase(text, "rgb(")) return parseFunctional(text + 4, false, out);
  // Everything after '#' counts as digits, so a trailing space changes the count and the form.
  if (text[0] == '#') {
    const size_t digits = std::strlen(text + 1);
    if (digits > 8) return false;
    uint32_t r = 0, g = 0, b = 0, a = 0;
    if (!parseHexBody(text + 1, static_cast<int>(digits), r, g, b, a)) return false;
    out = pack(r, g, b, a);
    return true;
  }
  return namedColor(text, out);
}

}  // namespace cuicore

// Returns 0 when parsing fails. That is also the value of "transparent", so a caller cannot tell
// the two apart.
extern "C" uint32_t getColor(const char* text) {
  uint32_t color = 0;
  return cuicore::tryParseColor(text, color) ? color : 0;
}
