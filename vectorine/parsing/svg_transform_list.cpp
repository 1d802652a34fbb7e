/*
 * Parses an SVG transform attribute into one matrix. parseTransformList scans name(arguments)
 * items in order, makeTransform builds each item's matrix from its name and argument count, and
 * concat composes them into one result. Any malformed item, or a non-finite result, rejects the
 * whole list.
 */
#include "svg_transform_list.h"

#include <cmath>
#include <numbers>
#include <vector>

#include "svg_number_scanner.h"

namespace vectorine {
namespace {

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

std::optional<SVGMatrix> makeTransform(std::string_view name, const std::vector<double>& v) {
  const std::size_t n = v.size();
  // Matrices use the (a, b, c, d, e, f) order of SVG's matrix(), so the rotation below fills a..d
  // with cos, sin, -sin, cos.
  if (name == "matrix" && n == 6) return SVGMatrix{v[0], v[1], v[2], v[3], v[4], v[5]};
  if (name == "translate" && (n == 1 || n == 2))
    return SVGMatrix::translation(v[0], n == 2 ? v[1] : 0);
  // A single factor scales both axes.
  if (name == "scale" && (n == 1 || n == 2)) return SVGMatrix::scaling(v[0], n == 2 ? v[1] : v[0]);
  if (name == "rotate" && (n == 1 || n == 3)) {
    const double r = radians(v[0]);
    const SVGMatrix rotation{std::cos(r), std::sin(r), -std::sin(r), std::cos(r), 0, 0};
    if (n == 1) return rotation;
    // A rotation about (cx, cy) moves that centre to the origin, rotates, and moves it back.
    return concat(SVGMatrix::translation(v[1], v[2]),
                  concat(rotation, SVGMatrix::translation(-v[1], -v[2])));
  }
  if (name == "skewX" && n == 1) return SVGMatrix{1, 0, std::tan(radians(v[0])), 1, 0, 0};
  if (name == "skewY" && n == 1) return SVGMatrix{1, std::tan(radians(v[0])), 0, 1, 0, 0};
  return std::nullopt;
}

bool isNameChar(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

}  // namespace

std::optional<SVGMatrix> parseTransformList(std::string_view text) {
  SVGNumberScanner s(text);
  SVGMatrix result;
  s.skipWhitespace();
  while (!s.atEnd()) {
    const std::size_t nameStart = s.position();
    while (isNameChar(s.peek())) s.advance();
    const std::string_view name = text.substr(nameStart, s.position() - nameStart);
    s.skipWhitespace();
    if (name.empty() || s.peek() != '(') return std::nullopt;
    s.advance();
    std::vector<double> values;
    s.skipWhitespace();
    while (s.peek() != ')') {
      auto value = s.readNumber();
      // No transform takes more than six arguments, so a seventh rejects the list.
      if (!value || values.size() >= 6) return std::nullopt;
      values.push_back(*value);
      s.skipCommaWhitespace();
    }
    s.advance();
    auto transform = makeTransform(name, values);
    if (!transform) return std::nullopt;
    // Each item is composed after the ones before it.
    result = concat(result, *transform);
    s.skipCommaWhitespace();
  }
  // Results that overflow to infinity or NaN reject the list.
  if (!result.isFinite()) return std::nullopt;
  return result;
}

}  // namespace vectorine
