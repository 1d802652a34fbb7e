/*
 * Reads the root's viewBox and preserveAspectRatio and builds the matrix that maps viewBox
 * coordinates onto a target size. The two attributes are parsed independently, and
 * viewBoxTransform combines their results with the size.
 */
#include "svg_viewbox.h"

#include <algorithm>

#include "svg_number_scanner.h"

namespace vectorine {

std::optional<SVGRect> parseSVGViewBox(std::string_view text) {
  SVGNumberScanner s(text);
  double v[4];
  s.skipWhitespace();
  for (double& value : v) {
    auto number = s.readNumber();
    if (!number) return std::nullopt;
    value = *number;
    s.skipCommaWhitespace();
  }
  // Trailing text rejects the list; !(v > 0) also rejects NaN widths and heights.
  if (!s.atEnd() || !(v[2] > 0) || !(v[3] > 0)) return std::nullopt;
  return SVGRect{v[0], v[1], v[2], v[3]};
}

SVGViewBoxAlignment parseSVGPreserveAspectRatio(std::string_view text) {
  using Align = SVGViewBoxAlignment::Align;
  SVGViewBoxAlignment result;
  text = trimSVGWhitespace(text);
  // A leading defer keyword is skipped.
  if (text.substr(0, 5) == "defer") text = trimSVGWhitespace(text.substr(5));
  const std::size_t space = text.find_first_of(" \t\r\n");
  const std::string_view align = text.substr(0, space);
  const std::string_view rest =
      space == std::string_view::npos ? std::string_view() : trimSVGWhitespace(text.substr(space));
  if (align == "none") {
    result.none = true;
    return result;
  }
  auto axis = [](std::string_view part, std::optional<Align>& out) {
    if (part == "Min") out = Align::min;
    else if (part == "Mid") out = Align::mid;
    else if (part == "Max") out = Align::max;
  };
  // The token must be eight characters with x first and Y fifth, as in xMidYMax, whose parts at
  // 1..3 and 5..7 are Mid and Max.
  if (align.size() != 8 || align[0] != 'x' || align[4] != 'Y') return SVGViewBoxAlignment{};
  std::optional<Align> x, y;
  axis(align.substr(1, 3), x);
  axis(align.substr(5, 3), y);
  if (!x || !y) return SVGViewBoxAlignment{};
  result.x = *x;
  result.y = *y;
  // Any second word other than slice means meet.
  result.slice = rest == "slice";
  return result;
}

SVGMatrix viewBoxTransform(const SVGRect& vb, const SVGSize& size,
                           const SVGViewBoxAlignment& alignment) {
  // Example: a 100×50 viewBox at 200×200 gives sx 2 and sy 4.
  double sx = size.width / vb.width, sy = size.height / vb.height;
  if (alignment.none) return {sx, 0, 0, sy, -vb.x * sx, -vb.y * sy};
  // Meet takes the smaller scale so the whole box fits (2 above); slice takes the larger so it
  // covers (4).
  const double s = alignment.slice ? std::max(sx, sy) : std::min(sx, sy);
  auto offset = [](SVGViewBoxAlignment::Align align, double free) {
    switch (align) {
      case SVGViewBoxAlignment::Align::min: return 0.0;
      case SVGViewBoxAlignment::Align::mid: return free / 2;
      case SVGViewBoxAlignment::Align::max: return free;
    }
    return 0.0;
  };
  // Free space is what the scaled box leaves: under meet in the example, y has 200 − 100 = 100 and
  // mid puts 50 above; under slice it is negative and shifts the box outward.
  const double tx = offset(alignment.x, size.width - vb.width * s);
  const double ty = offset(alignment.y, size.height - vb.height * s);
  return {s, 0, 0, s, tx - vb.x * s, ty - vb.y * s};
}

}  // namespace vectorine
