/*
 * Builds the outlines of rect, circle or ellipse, line, polyline and polygon elements as subpaths
 * through SVGSubpathBuilder, each begun with moveTo and collected with finish. Rounded corners and
 * ellipse quarters are each a single cubic whose handles are the radius times kKappa. The
 * point-list reader stops at the first number it cannot read, and it reports when the count passes
 * the path command limit so the caller can reject the document.
 */
#include "svg_basic_shapes.h"

#include <algorithm>
#include <optional>

#include "svg_limits.h"
#include "svg_number_scanner.h"
#include "svg_subpath_builder.h"

namespace vectorine {
namespace {

// Control point distance of a quarter ellipse drawn as one cubic.
constexpr double kKappa = 0.5522847498307936;

}  // namespace

std::vector<SVGSubpath> rectOutline(double x, double y, double w, double h,
                                    std::optional<double> rxIn, std::optional<double> ryIn) {
  // Written as !(w > 0) so that a NaN side also gives no outline.
  if (!(w > 0) || !(h > 0)) return {};
  if (rxIn && *rxIn < 0) rxIn.reset();
  if (ryIn && *ryIn < 0) ryIn.reset();
  // A negative radius counts as missing, and a missing radius takes the other's value. For
  // example, rx = 5 with no ry gives ry = 5. Each radius is then cut to half its side, so rx = 10
  // on a rect 12 wide becomes 6.
  double rx = rxIn.value_or(ryIn.value_or(0));
  double ry = ryIn.value_or(rxIn.value_or(0));
  rx = std::min(rx, w / 2);
  ry = std::min(ry, h / 2);
  SVGSubpathBuilder b;
  if (rx <= 0 || ry <= 0) {
    b.moveTo({x, y});
    b.lineTo({x + w, y});
    b.lineTo({x + w, y + h});
    b.lineTo({x, y + h});
    b.close();
    return b.finish();
  }
  // The corners go clockwise in SVG's downward y, starting from the top edge, and each corner is
  // one cubic.
  const double kx = rx * kKappa, ky = ry * kKappa;
  b.moveTo({x + rx, y});
  b.lineTo({x + w - rx, y});
  b.cubicTo({x + w - rx + kx, y}, {x + w, y + ry - ky}, {x + w, y + ry});
  b.lineTo({x + w, y + h - ry});
  b.cubicTo({x + w, y + h - ry + ky}, {x + w - rx + kx, y + h}, {x + w - rx, y + h});
  b.lineTo({x + rx, y + h});
  b.cubicTo({x + rx - kx, y + h}, {x, y + h - ry + ky}, {x, y + h - ry});
  b.lineTo({x, y + ry});
  b.cubicTo({x, y + ry - ky}, {x + rx - kx, y}, {x + rx, y});
  b.close();
  return b.finish();
}

// Zero, negative and NaN radii all give no outline.
std::vector<SVGSubpath> ellipseOutline(double cx, double cy, double rx, double ry) {
  if (!(rx > 0) || !(ry > 0)) return {};
  const double kx = rx * kKappa, ky = ry * kKappa;
  SVGSubpathBuilder b;
  b.moveTo({cx + rx, cy});
  b.cubicTo({cx + rx, cy + ky}, {cx + kx, cy + ry}, {cx, cy + ry});
  b.cubicTo({cx - kx, cy + ry}, {cx - rx, cy + ky}, {cx - rx, cy});
  b.cubicTo({cx - rx, cy - ky}, {cx - kx, cy - ry}, {cx, cy - ry});
  b.cubicTo({cx + kx, cy - ry}, {cx + rx, cy - ky}, {cx + rx, cy});
  b.close();
  return b.finish();
}

std::vector<SVGSubpath> lineOutline(SVGPoint from, SVGPoint to) {
  SVGSubpathBuilder b;
  b.moveTo(from);
  b.lineTo(to);
  return b.finish();
}

SVGPointListResult pointListOutline(std::string_view points, bool closed) {
  SVGPointListResult result;
  SVGNumberScanner s(points);
  SVGSubpathBuilder b;
  bool first = true;
  std::size_t count = 0;
  s.skipWhitespace();
  while (!s.atEnd()) {
    auto x = s.readNumber();
    if (!x) break;
    s.skipCommaWhitespace();
    auto y = s.readNumber();
    if (!y) break;
    s.skipCommaWhitespace();
    // The count only rises for complete pairs, so a lone trailing x ends the loop at the y read.
    // Passing the limit sets overLimit while still returning the points read so far.
    if (++count > limits::kMaxPathCommands) {
      result.overLimit = true;
      break;
    }
    if (first) b.moveTo({*x, *y});
    else b.lineTo({*x, *y});
    first = false;
  }
  // A polygon is closed only if at least one point was read.
  if (closed && !first) b.close();
  result.subpaths = b.finish();
  return result;
}

}  // namespace vectorine
