// The small readers of the gradient parser: splitting, numbers, sides and radial prefixes.
#include <algorithm>
#include <string>

#include "gradient_parser.h"
#include "style_parser.h"

namespace cuicore::gradient_detail {
namespace {

bool isWhite(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool isDigit(char c) { return c >= '0' && c <= '9'; }

// Only the first character is checked, so this is a cheap test before parseNumber.
bool startsLikeNumber(std::string_view text) {
  return !text.empty() && (isDigit(text[0]) || text[0] == '+' || text[0] == '-' || text[0] == '.');
}

// A size of the radial prefix: points through the length reader, or a fraction from "%".
bool readSize(std::string_view piece, float& radius, uint32_t& unit) {
  // parse_vw needs a NUL-terminated copy of the piece.
  const std::string text(piece);
  float points = 0;
  bool dynamic = false;
  // Sizes are cached with the gradient, so the em base is a fixed 16 points.
  if (parse_vw(text.c_str(), text.size(), points, dynamic, 16.0f)) {
    radius = std::max(points, 0.0f);
    unit = 0;
    return true;
  }
  // When the length reader fails, a trailing '%' gives a fraction with unit 1; negative values
  // clamp to 0.
  size_t position = 0;
  float n = 0;
  if (piece.back() != '%' || !parseNumber(piece, position, n)) return false;
  radius = std::max(n, 0.0f) / 100.0f;
  unit = 1;
  return true;
}

}  // namespace

// Commas inside parentheses do not split, so "rgb(1,2,3) 10%, blue" gives two segments. An
// unmatched ')' is ignored. The result always has at least one segment, even for empty text. Each
// offset is baseOffset plus the segment's start in text.
std::vector<Segment> splitTopLevelCommas(std::string_view text, size_t baseOffset) {
  std::vector<Segment> segments;
  int depth = 0;
  size_t start = 0;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '(') {
      ++depth;
    } else if (text[i] == ')') {
      if (depth > 0) --depth;
    } else if (text[i] == ',' && depth == 0) {
      segments.push_back({text.substr(start, i - start), baseOffset + start});
      start = i + 1;
    }
  }
  // The tail after the last comma, which may be empty.
  segments.push_back({text.substr(start), baseOffset + start});
  return segments;
}

// Whitespace inside parentheses stays inside a piece. Runs of whitespace produce no empty pieces,
// and empty text gives no pieces.
std::vector<std::string_view> splitTopLevelSpaces(std::string_view text) {
  std::vector<std::string_view> pieces;
  int depth = 0;
  size_t start = std::string_view::npos;
  for (size_t i = 0; i <= text.size(); ++i) {
    const bool end = i == text.size();
    const char c = end ? ' ' : text[i];
    if (c == '(') ++depth;
    if (c == ')' && depth > 0) --depth;
    // The virtual space at the end closes the last piece even when parentheses are left open.
    if (isWhite(c) && (depth == 0 || end)) {
      if (start != std::string_view::npos) pieces.push_back(text.substr(start, i - start));
      start = std::string_view::npos;
    } else if (start == std::string_view::npos) {
      start = i;
    }
  }
  return pieces;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && isWhite(text.front())) text.remove_prefix(1);
  while (!text.empty() && isWhite(text.back())) text.remove_suffix(1);
  return text;
}

// Reads digits by hand, so the locale has no effect. There is no exponent. position moves only on
// success; for example "-12.5%" gives -12.5 with position 5, leaving "%".
bool parseNumber(std::string_view text, size_t& position, float& value) {
  size_t p = position;
  double sign = 1;
  if (p < text.size() && (text[p] == '+' || text[p] == '-')) {
    if (text[p] == '-') sign = -1;
    ++p;
  }
  double number = 0;
  bool digits = false;
  while (p < text.size() && isDigit(text[p])) {
    number = number * 10 + (text[p] - '0');
    digits = true;
    ++p;
  }
  if (p < text.size() && text[p] == '.') {
    ++p;  // a '.' without digits after it is stepped over and ends the number
    double scale = 0.1;
    while (p < text.size() && isDigit(text[p])) {
      number += (text[p] - '0') * scale;
      scale /= 10;
      digits = true;
      ++p;
    }
  }
  // A lone sign or a lone '.' is not a number.
  if (!digits) return false;
  value = static_cast<float>(sign * number);
  position = p;
  return true;
}

// Each side has its own bit, so directionAngle can OR two sides together and detect a repeated
// side.
uint32_t sideBit(std::string_view text) {
  if (text == "top") return 1;
  if (text == "bottom") return 2;
  if (text == "left") return 4;
  if (text == "right") return 8;
  return 0;
}

// kind 0 is a horizontal keyword, 1 a vertical keyword, and 2 "center" or a number, which fits
// either axis. value is a fraction of the box, so "25%" gives 0.25.
bool radialPosToken(std::string_view text, int& kind, float& value) {
  if (text == "left" || text == "right") {
    kind = 0;
    value = text == "left" ? 0.0f : 1.0f;
    return true;
  }
  if (text == "top" || text == "bottom") {
    kind = 1;
    value = text == "top" ? 0.0f : 1.0f;
    return true;
  }
  if (text == "center") {
    kind = 2;
    value = 0.5f;
    return true;
  }
  if (!startsLikeNumber(text)) return false;
  size_t position = 0;
  float n = 0;
  if (!parseNumber(text, position, n)) return false;
  kind = 2;
  // A position in any other unit counts as the centre.
  value = text.substr(position) == "%" ? n / 100.0f : 0.5f;
  return true;
}

// Words before "at" set the shape, the extent and up to two sizes. Two sizes force an ellipse and
// one a circle, both with extent 4. Only a bad word before "at" makes it fail.
bool parseRadialPrefix(const std::vector<std::string_view>& pieces, uint32_t& shape,
                       uint32_t& extent, float& cx, float& cy, float& rx, float& ry,
                       uint32_t& rUnitX, uint32_t& rUnitY) {
  const auto at = std::find(pieces.begin(), pieces.end(), std::string_view("at"));
  float sizes[2] = {0, 0};
  uint32_t units[2] = {0, 0};
  int sizeCount = 0;
  for (auto it = pieces.begin(); it != at; ++it) {
    const std::string_view piece = *it;
    if (piece == "circle") {
      shape = 1;
    } else if (piece == "ellipse") {
      shape = 0;
    } else if (piece == "closest-side") {
      extent = 1;
    } else if (piece == "closest-corner") {
      extent = 2;
    } else if (piece == "farthest-side") {
      extent = 3;
    } else if (piece == "farthest-corner") {
      extent = 0;
    } else {
      // Any other word is a size, and a third size is refused.
      if (!startsLikeNumber(piece) || sizeCount == 2) return false;
      if (!readSize(piece, sizes[sizeCount], units[sizeCount])) return false;
      ++sizeCount;
    }
  }
  if (sizeCount == 2) {
    shape = 0;
    extent = 4;
    rx = sizes[0];
    rUnitX = units[0];
    ry = sizes[1];
    rUnitY = units[1];
  } else if (sizeCount == 1) {
    shape = 1;
    extent = 4;
    rx = ry = sizes[0];
    rUnitX = rUnitY = units[0];
  }
  // A missing centre, or one with the wrong number of tokens or an unreadable token, leaves cx and
  // cy as they were and still succeeds.
  if (at == pieces.end()) return true;
  const size_t centreCount = static_cast<size_t>(pieces.end() - (at + 1));
  if (centreCount != 1 && centreCount != 2) return true;
  int firstKind = 0;
  float first = 0;
  if (!radialPosToken(at[1], firstKind, first)) return true;
  // A single vertical keyword sets cy ("at top" gives cy = 0); anything else sets cx.
  if (centreCount == 1) {
    (firstKind == 1 ? cy : cx) = first;
    return true;
  }
  int secondKind = 0;
  float second = 0;
  if (!radialPosToken(at[2], secondKind, second)) return true;
  // For example "at bottom left" gives cx = 0 and cy = 1, while "at left 30%" keeps its order: cx
  // = 0 and cy = 0.3.
  if (firstKind == 1 && secondKind == 0) {
    cx = second;  // 'at top left' names the vertical side first
    cy = first;
  } else {
    cx = first;
    cy = second;
  }
  return true;
}

}  // namespace cuicore::gradient_detail
