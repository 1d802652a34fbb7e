/*
 * Turns CSS colour text into an SVGColor. Hex forms are read by their digit count, rgb() and
 * rgba() by the functional reader, and then "transparent" and the named colours are tried. Every
 * result passes through fromBytes or clamp01, or is the fixed transparent value, so each component
 * lies in 0...1. Text that cannot be read gives no colour rather than a default.
 */
#include "svg_color_parser.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "svg_named_colors.h"
#include "svg_number_scanner.h"

namespace vectorine {
namespace {

int hexValue(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

SVGColor fromBytes(int r, int g, int b, int a) {
  return {static_cast<float>(r) / 255.0f, static_cast<float>(g) / 255.0f,
          static_cast<float>(b) / 255.0f, static_cast<float>(a) / 255.0f};
}

// Each character must be a hex digit. The 3 and 4 digit forms repeat each digit, which is why they
// multiply by 17: "f" becomes 255 and "8" becomes 136.
std::optional<SVGColor> parseHex(std::string_view digits) {
  std::vector<int> v;
  for (char c : digits) {
    const int h = hexValue(c);
    if (h < 0) return std::nullopt;
    v.push_back(h);
  }
  switch (v.size()) {
    case 3: return fromBytes(v[0] * 17, v[1] * 17, v[2] * 17, 255);
    case 4: return fromBytes(v[0] * 17, v[1] * 17, v[2] * 17, v[3] * 17);
    // For example, "1a80ff" gives 26, 128 and 255.
    case 6: return fromBytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], 255);
    case 8:
      return fromBytes(v[0] * 16 + v[1], v[2] * 16 + v[3], v[4] * 16 + v[5], v[6] * 16 + v[7]);
    default: return std::nullopt;
  }
}

float clamp01(double v) { return static_cast<float>(std::clamp(v, 0.0, 1.0)); }

// rgb(r, g, b) and rgba(r, g, b, a): channels as 0...255 numbers or percentages, alpha as a
// 0...1 number or a percentage.
std::optional<SVGColor> parseFunctional(std::string_view args) {
  SVGNumberScanner s(args);
  double values[4] = {0, 0, 0, 1};
  int count = 0;
  s.skipWhitespace();
  while (!s.atEnd()) {
    // A fifth number makes the colour unreadable.
    if (count == 4) return std::nullopt;
    auto number = s.readNumber();
    if (!number) return std::nullopt;
    double value = *number;
    const bool percent = s.peek() == '%';
    if (percent) s.advance();
    // For the channels, 128 gives 128/255 ≈ 0.502 and 50% gives 0.5. Alpha as a plain number stays
    // as written, so 0.5 stays 0.5.
    if (count < 3) value = percent ? value / 100.0 : value / 255.0;
    else if (percent) value /= 100.0;
    values[count++] = value;
    s.skipWhitespace();
    // A single comma or slash may follow each number, so comma-separated, space-separated and
    // slash-alpha forms all read.
    if (s.peek() == ',' || s.peek() == '/') s.advance();
    s.skipWhitespace();
  }
  // Three values leave alpha at its default of 1.
  if (count != 3 && count != 4) return std::nullopt;
  return SVGColor{clamp01(values[0]), clamp01(values[1]), clamp01(values[2]), clamp01(values[3])};
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
  return text.size() >= prefix.size() && equalsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

}  // namespace

// Case folding covers ASCII letters only; all other bytes compare as they are.
bool equalsIgnoringCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    char x = a[i], y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

std::optional<SVGColor> parseSVGColor(std::string_view text) {
  text = trimSVGWhitespace(text);
  if (text.empty()) return std::nullopt;
  if (text.front() == '#') return parseHex(text.substr(1));
  for (std::string_view prefix : {std::string_view("rgba("), std::string_view("rgb(")}) {
    if (startsWithIgnoringCase(text, prefix)) {
      // After trimming, the closing parenthesis must be the last character, and either prefix
      // accepts 3 or 4 values.
      if (text.back() != ')') return std::nullopt;
      return parseFunctional(text.substr(prefix.size(), text.size() - prefix.size() - 1));
    }
  }
  if (equalsIgnoringCase(text, "transparent")) return SVGColor{0, 0, 0, 0};
  if (auto rgb = lookupNamedColor(text)) {
    // The table packs the red, green and blue bytes into one integer, and the shifts take each one
    // out.
    return fromBytes(static_cast<int>((*rgb >> 16) & 0xFF), static_cast<int>((*rgb >> 8) & 0xFF),
                     static_cast<int>(*rgb & 0xFF), 255);
  }
  return std::nullopt;
}

}  // namespace vectorine
