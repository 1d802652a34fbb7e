#pragma once
// A cursor over SVG attribute text: numbers in the C locale, whitespace and comma separators.

#include <optional>
#include <string_view>

namespace vectorine {

bool isSVGWhitespace(char c);
std::string_view trimSVGWhitespace(std::string_view text);

class SVGNumberScanner {
 public:
  explicit SVGNumberScanner(std::string_view text) : text_(text) {}

  bool atEnd() const { return pos_ >= text_.size(); }
  char peek() const { return atEnd() ? '\0' : text_[pos_]; }
  void advance() { ++pos_; }
  std::size_t position() const { return pos_; }
  std::string_view rest() const { return text_.substr(pos_); }

  void skipWhitespace();
  // Skips whitespace, at most one comma, then whitespace again.
  void skipCommaWhitespace();
  // A number, refused (cursor unchanged) when malformed, not finite or beyond the coordinate
  // limit.
  std::optional<double> readNumber();
  // An arc flag: a single '0' or '1', which may be followed directly by the next number.
  std::optional<bool> readFlag();

 private:
  std::string_view text_;
  std::size_t pos_ = 0;
};

// The whole text as one number (surrounding whitespace allowed).
std::optional<double> parseSVGNumber(std::string_view text);

}  // namespace vectorine
