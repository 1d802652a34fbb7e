/*
 * Reads SVG numbers and arc flags from attribute text through a position cursor. readNumber finds
 * a number's extent by hand and hands the unsigned part to std::from_chars, moving the cursor only
 * when the result is accepted.
 */
#include "svg_number_scanner.h"

#include <charconv>
#include <cmath>

#include "svg_limits.h"

namespace vectorine {

bool isSVGWhitespace(char c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

std::string_view trimSVGWhitespace(std::string_view text) {
  while (!text.empty() && isSVGWhitespace(text.front())) text.remove_prefix(1);
  while (!text.empty() && isSVGWhitespace(text.back())) text.remove_suffix(1);
  return text;
}

void SVGNumberScanner::skipWhitespace() {
  while (!atEnd() && isSVGWhitespace(text_[pos_])) ++pos_;
}

void SVGNumberScanner::skipCommaWhitespace() {
  skipWhitespace();
  if (peek() == ',') {
    ++pos_;
    skipWhitespace();
  }
}

namespace {
bool isDigit(char c) { return c >= '0' && c <= '9'; }
}  // namespace

std::optional<double> SVGNumberScanner::readNumber() {
  // The method works on a local copy of the position, so any refusal leaves the cursor where it
  // was.
  std::size_t p = pos_;
  const std::size_t n = text_.size();
  bool negative = false;
  // The sign is consumed here and applied later, because std::from_chars does not accept a leading
  // '+'.
  if (p < n && (text_[p] == '+' || text_[p] == '-')) {
    negative = text_[p] == '-';
    ++p;
  }
  const std::size_t mantissaStart = p;
  std::size_t digits = 0;
  while (p < n && isDigit(text_[p])) ++p, ++digits;
  if (p < n && text_[p] == '.') {
    ++p;
    while (p < n && isDigit(text_[p])) ++p, ++digits;
  }
  // Digits on either side of the point count, so ".5" passes while "." or "-" alone does not.
  if (digits == 0) return std::nullopt;
  // An exponent counts only when digits follow it ("1e" is 1 followed by 'e').
  if (p < n && (text_[p] == 'e' || text_[p] == 'E')) {
    std::size_t q = p + 1;
    if (q < n && (text_[q] == '+' || text_[q] == '-')) ++q;
    // Without this check, "2e-x" would fail; instead it reads 2 and leaves "e-x" for the caller.
    if (q < n && isDigit(text_[q])) {
      while (q < n && isDigit(text_[q])) ++q;
      p = q;
    }
  }
  double value = 0;
  const char* first = text_.data() + mantissaStart;
  const char* last = text_.data() + p;
  const auto result = std::from_chars(first, last, value, std::chars_format::general);
  if (result.ec != std::errc() || result.ptr != last) return std::nullopt;
  if (negative) value = -value;
  if (!std::isfinite(value) || std::fabs(value) > limits::kMaxCoordinate) return std::nullopt;
  pos_ = p;
  return value;
}

std::optional<bool> SVGNumberScanner::readFlag() {
  // Only one character is taken, so reading "11" yields a flag and leaves the second 1 unread.
  if (peek() == '0' || peek() == '1') {
    const bool flag = peek() == '1';
    ++pos_;
    return flag;
  }
  return std::nullopt;
}

std::optional<double> parseSVGNumber(std::string_view text) {
  SVGNumberScanner scanner(trimSVGWhitespace(text));
  auto value = scanner.readNumber();
  // Trailing text refuses the whole value, so "12px" gives none here.
  if (!value || !scanner.atEnd()) return std::nullopt;
  return value;
}

}  // namespace vectorine
