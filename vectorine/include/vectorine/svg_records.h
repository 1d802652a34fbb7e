#pragma once
// The value model of a parsed SVG picture: shapes made of cubic Bézier subpaths with their
// paints and stroke settings. Every record is a plain immutable value.

#include <array>
#include <optional>
#include <variant>
#include <vector>

namespace vectorine {

struct SVGPoint {
  double x = 0;
  double y = 0;
  friend bool operator==(const SVGPoint&, const SVGPoint&) = default;
};

struct SVGSize {
  double width = 0;
  double height = 0;
  friend bool operator==(const SVGSize&, const SVGSize&) = default;
};

struct SVGRect {
  double x = 0;
  double y = 0;
  double width = 0;
  double height = 0;
  friend bool operator==(const SVGRect&, const SVGRect&) = default;
};

// sRGB components, each 0...1, alpha not premultiplied.
struct SVGColor {
  float red = 0;
  float green = 0;
  float blue = 0;
  float alpha = 1;
  friend bool operator==(const SVGColor&, const SVGColor&) = default;
};

// The segment starts where the previous one ended (the first at its subpath's start).
struct CubicBezier {
  SVGPoint control1;
  SVGPoint control2;
  SVGPoint end;
  friend bool operator==(const CubicBezier&, const CubicBezier&) = default;
};

struct SVGSubpath {
  SVGPoint start;
  std::vector<CubicBezier> curves;
  bool isClosed = false;
  friend bool operator==(const SVGSubpath&, const SVGSubpath&) = default;
};

enum class SVGSpread { pad, reflect, repeat };

struct SVGGradientStop {
  float offset = 0;  // 0...1
  SVGColor color;
  friend bool operator==(const SVGGradientStop&, const SVGGradientStop&) = default;
};

// xform = [a, b, c, d, e, f] maps drawing coordinates into the gradient's unit space:
// x' = a·x + c·y + e, y' = b·x + d·y + f.
struct SVGLinearGradient {
  std::array<float, 6> xform{1, 0, 0, 1, 0, 0};  // unit space: from y' = 0 to y' = 1
  std::vector<SVGGradientStop> stops;
  SVGSpread spread = SVGSpread::pad;
  friend bool operator==(const SVGLinearGradient&, const SVGLinearGradient&) = default;
};

struct SVGRadialGradient {
  std::array<float, 6> xform{1, 0, 0, 1, 0, 0};  // unit space: the unit circle about the origin
  float fx = 0;  // focal point in unit space, relative to the centre
  float fy = 0;
  std::vector<SVGGradientStop> stops;
  SVGSpread spread = SVGSpread::pad;
  friend bool operator==(const SVGRadialGradient&, const SVGRadialGradient&) = default;
};

struct SVGNoPaint {
  friend bool operator==(const SVGNoPaint&, const SVGNoPaint&) = default;
};

// Alternatives in order: colour, linear gradient, radial gradient, none.
using SVGPaint = std::variant<SVGColor, SVGLinearGradient, SVGRadialGradient, SVGNoPaint>;

inline bool isNone(const SVGPaint& paint) { return std::holds_alternative<SVGNoPaint>(paint); }

struct SVGDash {
  std::vector<float> pattern;  // dash and gap lengths in drawing units, at most 8
  float offset = 0;            // the dash phase
  friend bool operator==(const SVGDash&, const SVGDash&) = default;
};

enum class SVGLineCap { butt, round, square };
enum class SVGLineJoin { miter, round, bevel };
enum class SVGFillRule { winding, evenOdd };

struct SVGShape {
  std::vector<SVGSubpath> subpaths;
  SVGPaint fill = SVGNoPaint{};
  SVGPaint stroke = SVGNoPaint{};
  float opacity = 1;      // 0...1
  float strokeWidth = 1;  // drawing units
  SVGLineCap lineCap = SVGLineCap::butt;
  SVGLineJoin lineJoin = SVGLineJoin::miter;
  float miterLimit = 4;
  std::optional<SVGDash> dash;  // absent when the stroke is solid
  SVGFillRule fillRule = SVGFillRule::winding;
  friend bool operator==(const SVGShape&, const SVGShape&) = default;
};

struct ParsedSVG {
  SVGSize size;                 // pixels, after the viewBox handling
  std::vector<SVGShape> shapes;  // document order
  friend bool operator==(const ParsedSVG&, const ParsedSVG&) = default;
};

}  // namespace vectorine
