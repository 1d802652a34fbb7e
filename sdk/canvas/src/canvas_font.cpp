/*
 * Parses canvas font text such as "italic bold 12px 'Open Sans', serif" into a CanvasFontSpec and
 * turns a spec into a Pango font description. parseCanvasFont reads style and weight keywords
 * until the first "<number>px" piece, then takes the first family from everything after it.
 * resolveCanvasFont passes a named family to the FontLookup or builds the "Sans" system font, then
 * asks the lookup for italics when the style is 2. Sizes go through usableFontSize before they are
 * multiplied into Pango units.
 */
#include "canvas/canvas_font.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <locale.h>
#include <vector>

namespace vantrel::canvas {
namespace {

// Largest size Pango's integer units carry safely.
constexpr double kMaxFontSize = 10000;

// Splits on single spaces and drops empty pieces, so "bold  12px" gives {"bold", "12px"}; empty
// text gives none. Tabs are not separators.
std::vector<std::string_view> pieces(std::string_view text) {
  std::vector<std::string_view> out;
  size_t start = 0;
  while (start <= text.size()) {
    const size_t end = text.find(' ', start);
    const size_t stop = end == std::string_view::npos ? text.size() : end;
    if (stop > start) out.push_back(text.substr(start, stop - start));
    if (end == std::string_view::npos) break;
    start = end + 1;
  }
  return out;
}

// ASCII-only case folding: "BOLD" equals "bold", while bytes outside A–Z must match exactly.
bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    char x = a[i];
    char y = b[i];
    if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
    if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
    if (x != y) return false;
  }
  return true;
}

// A whole floating-point number in the C locale; none when anything is left over.
std::optional<double> parseNumber(std::string_view text) {
  // Without this, an empty string would pass the leftover test below with end at its start and
  // read as 0.
  if (text.empty()) return std::nullopt;
  // strtod_l needs a terminated string, which a string_view need not be.
  const std::string copy(text);
  // Created once and reused, so '.' is the decimal point whatever the process locale is.
  static locale_t cLocale = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
  char* end = nullptr;
  const double value = strtod_l(copy.c_str(), &end, cLocale);
  // Rejects partial numbers: "12.5abc" gives none, while "12.5" gives 12.5.
  if (end != copy.c_str() + copy.size()) return std::nullopt;
  return value;
}

// An optional sign and decimal digits; saturates at the int range.
std::optional<int> parseInteger(std::string_view text) {
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return std::nullopt;
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return std::nullopt;
    value = value * 10 + (text[i] - '0');
    // Capping at INT_MAX + 1 keeps the int64 from overflowing on long digit strings, and negating
    // the cap gives exactly INT_MIN: "-99999999999" returns INT_MIN, "99999999999" returns
    // INT_MAX.
    if (value > std::numeric_limits<int>::max()) value = static_cast<int64_t>(std::numeric_limits<int>::max()) + 1;
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int>::max()) return std::numeric_limits<int>::max();
  if (value < std::numeric_limits<int>::min()) return std::numeric_limits<int>::min();
  return static_cast<int>(value);
}

// Takes the first non-empty comma-separated entry and trims spaces and both kinds of quotes from
// its ends: ", 'Open Sans', serif" gives "Open Sans". An entry made only of quotes gives none
// rather than falling back to the next entry.
std::optional<std::string> familyOf(std::string_view rest) {
  size_t start = 0;
  std::string_view part;
  while (start <= rest.size()) {
    const size_t comma = rest.find(',', start);
    const size_t stop = comma == std::string_view::npos ? rest.size() : comma;
    if (stop > start) {
      part = rest.substr(start, stop - start);
      break;
    }
    if (comma == std::string_view::npos) break;
    start = comma + 1;
  }
  auto trimmed = [](char c) { return c == ' ' || c == '\'' || c == '"'; };
  while (!part.empty() && trimmed(part.front())) part.remove_prefix(1);
  while (!part.empty() && trimmed(part.back())) part.remove_suffix(1);
  if (part.empty()) return std::nullopt;
  return std::string(part);
}

}  // namespace

CanvasFontSpec parseCanvasFont(std::string_view text) {
  CanvasFontSpec spec;
  const std::vector<std::string_view> all = pieces(text);
  for (size_t i = 0; i < all.size(); ++i) {
    const std::string_view piece = all[i];
    // A "px" piece ends keyword scanning only when its number parses. "abcpx" falls through to the
    // keyword tests below, and "12pt" never matches.
    if (piece.size() > 2 && piece.substr(piece.size() - 2) == "px") {
      if (std::optional<double> size = parseNumber(piece.substr(0, piece.size() - 2))) {
        spec.size = *size;
        std::string rest;
        // The remaining pieces are rejoined with single spaces, so a family like "Open   Sans"
        // reaches familyOf as "Open Sans".
        for (size_t j = i + 1; j < all.size(); ++j) {
          if (!rest.empty()) rest += ' ';
          rest += all[j];
        }
        spec.family = familyOf(rest);
        return spec;
      }
    }
    // Later keywords override earlier ones, and unknown pieces are ignored.
    if (equalsNoCase(piece, "italic") || equalsNoCase(piece, "oblique")) {
      // resolveCanvasFont treats style 2 as italic.
      spec.style = 2;
    } else if (equalsNoCase(piece, "bold")) {
      spec.weight = 700;
    } else if (equalsNoCase(piece, "bolder")) {
      spec.weight = 800;
    } else if (equalsNoCase(piece, "lighter")) {
      spec.weight = 300;
    } else if (std::optional<int> weight = parseInteger(piece)) {
      spec.weight = *weight;
    }
  }
  // Without a size there is no family either.
  spec.family.reset();
  // Reached only without a valid px piece: "bold" alone gives weight 700, size 16 and no family.
  spec.size = 16;
  return spec;
}

// Takes ownership of description; the deleter frees it when the last FontDescriptionPtr copy goes
// away.
FontDescriptionPtr adoptDescription(PangoFontDescription* description) {
  return FontDescriptionPtr(description, [](const PangoFontDescription* d) {
    pango_font_description_free(const_cast<PangoFontDescription*>(d));
  });
}

// Only the exact values listed here are distinguished. Every other value, such as 400 or 450,
// gives normal.
PangoWeight mappedWeight(int weight) {
  switch (weight) {
    case 100: return PANGO_WEIGHT_THIN;
    case 200: return PANGO_WEIGHT_ULTRALIGHT;
    case 300: return PANGO_WEIGHT_LIGHT;
    case 500: return PANGO_WEIGHT_MEDIUM;
    case 600: return PANGO_WEIGHT_SEMIBOLD;
    case 700: return PANGO_WEIGHT_BOLD;
    default: return PANGO_WEIGHT_NORMAL;
  }
}

double usableFontSize(double size) {
  // Pango cannot take a size that is not a positive finite number.
  if (!std::isfinite(size) || size <= 0) return 16;
  // NaN, infinities, 0 and -3 become 16, and 20000 becomes 10000.
  return size > kMaxFontSize ? kMaxFontSize : size;
}

FontDescriptionPtr systemFont(double size, int weight) {
  PangoFontDescription* description = pango_font_description_new();
  pango_font_description_set_family(description, "Sans");
  pango_font_description_set_weight(description, mappedWeight(weight));
  // Absolute size, so the value is in device units and is not converted from points.
  pango_font_description_set_absolute_size(description, usableFontSize(size) * PANGO_SCALE);
  return adoptDescription(description);
}

FontDescriptionPtr resolveCanvasFont(const CanvasFontSpec& spec, FontLookup& lookup) {
  FontDescriptionPtr font =
      spec.family ? lookup.font(spec.family, spec.weight, spec.style, spec.size) : systemFont(spec.size, spec.weight);
  // The lookup may return the same font unchanged when no italic face is available.
  if (spec.style == 2) font = lookup.italicized(font);
  return font;
}

}  // namespace vantrel::canvas
