/*
 * Resolves a gradient reference into a paint for one shape. The definition is first merged with
 * the gradients it inherits from through href, and its coordinates are then read in either
 * bounding-box or user-space units. A matrix from unit gradient space to drawing space is built
 * and inverted. Degenerate cases fall back to no paint or to a solid stop colour.
 */
#include "svg_gradients.h"

#include <algorithm>
#include <cmath>
#include <set>

#include "svg_limits.h"
#include "svg_transform_list.h"

namespace vectorine {
namespace {

// Attributes and stops after following the href chain: the element's own win.
struct MergedGradient {
  bool radial = false;
  std::map<std::string, std::string, std::less<>> attributes;
  std::vector<SVGGradientStop> stops;
};

// Walks at most kMaxGradientLinks + 1 definitions. Because emplace never overwrites, the nearer
// element's attributes win, and stops come from the first definition in the chain that has any. A
// missing href target ends the chain, and the radial flag comes only from the starting element.
std::optional<MergedGradient> merge(const SVGGradientTable& table, const std::string& id) {
  auto it = table.find(id);
  if (it == table.end()) return std::nullopt;
  MergedGradient merged;
  merged.radial = it->second.radial;
  std::set<std::string> seen;
  const SVGGradientDefinition* def = &it->second;
  std::string current = id;
  for (int link = 0; def && link <= limits::kMaxGradientLinks; ++link) {
    if (!seen.insert(current).second) break;  // a loop ends the chain
    for (const auto& [name, value] : def->attributes) merged.attributes.emplace(name, value);
    if (merged.stops.empty()) merged.stops = def->stops;
    if (def->href.empty()) break;
    current = def->href;
    auto next = table.find(current);
    def = next == table.end() ? nullptr : &next->second;
  }
  return merged;
}

class Coordinates {
 public:
  Coordinates(const MergedGradient& g, bool boundingBox, const SVGViewport& viewport)
      : g_(g), boundingBox_(boundingBox), viewport_(viewport) {}

  // A coordinate: in bounding-box units a fraction, else pixels of the user space.
  double get(const char* name, double fallbackFraction, SVGLengthAxis axis) const {
    auto it = g_.attributes.find(name);
    if (it != g_.attributes.end()) {
      if (auto length = parseSVGLengthValue(it->second)) {
        // In bounding-box units a percentage is already a fraction of the box, so "50%" and "0.5"
        // both give 0.5. Only in user space is a percentage scaled by the viewport.
        if (boundingBox_ || !length->isPercent) return length->value;
        return length->value * viewport_.reference(axis);
      }
    }
    return boundingBox_ ? fallbackFraction : fallbackFraction * viewport_.reference(axis);
  }
  bool has(const char* name) const { return g_.attributes.count(name) != 0; }

 private:
  const MergedGradient& g_;
  bool boundingBox_;
  const SVGViewport& viewport_;
};

std::array<float, 6> toFloats(const SVGMatrix& m) {
  return {static_cast<float>(m.a), static_cast<float>(m.b), static_cast<float>(m.c),
          static_cast<float>(m.d), static_cast<float>(m.e), static_cast<float>(m.f)};
}

bool allFinite(const std::array<float, 6>& values) {
  return std::all_of(values.begin(), values.end(), [](float v) { return std::isfinite(v); });
}

std::string attribute(const MergedGradient& g, const char* name) {
  auto it = g.attributes.find(name);
  return it == g.attributes.end() ? std::string() : it->second;
}

}  // namespace

bool isSVGGradientAttribute(std::string_view name) {
  static const std::set<std::string_view> kNames{
      "x1", "y1", "x2", "y2", "cx", "cy", "r", "fx", "fy",
      "gradientUnits", "gradientTransform", "spreadMethod"};
  return kNames.count(name) != 0;
}

std::optional<SVGPaint> resolveSVGGradient(const SVGGradientTable& table, const std::string& id,
                                           const SVGRect& bounds, const SVGMatrix& ctm,
                                           const SVGViewport& viewport) {
  auto merged = merge(table, id);
  if (!merged) return std::nullopt;
  const auto& stops = merged->stops;
  if (stops.empty()) return SVGPaint{SVGNoPaint{}};
  if (stops.size() == 1) return SVGPaint{stops.front().color};

  // Any value other than userSpaceOnUse, including an absent attribute, selects bounding-box
  // units.
  const bool boundingBox = attribute(*merged, "gradientUnits") != "userSpaceOnUse";
  SVGMatrix units = ctm;
  if (boundingBox) {
    // The comparisons are negated so that a NaN width or height is refused too.
    if (!(bounds.width > 1e-9) || !(bounds.height > 1e-9)) return SVGPaint{SVGNoPaint{}};
    units = concat(ctm, SVGMatrix{bounds.width, 0, 0, bounds.height, bounds.x, bounds.y});
  }
  SVGMatrix gradientTransform;
  if (auto parsed = parseTransformList(attribute(*merged, "gradientTransform")))
    gradientTransform = *parsed;

  const std::string spreadText = attribute(*merged, "spreadMethod");
  // A missing or unknown spreadMethod gives pad.
  const SVGSpread spread = spreadText == "reflect"  ? SVGSpread::reflect
                           : spreadText == "repeat" ? SVGSpread::repeat
                                                    : SVGSpread::pad;
  const Coordinates at(*merged, boundingBox, viewport);
  using Axis = SVGLengthAxis;

  SVGMatrix unitToGradient;
  double focalX = 0, focalY = 0;
  if (!merged->radial) {
    const double x1 = at.get("x1", 0, Axis::horizontal), y1 = at.get("y1", 0, Axis::vertical);
    const double x2 = at.get("x2", 1, Axis::horizontal), y2 = at.get("y2", 0, Axis::vertical);
    // For x1=0, y1=0, x2=1, y2=0 the matrix below is {0,-1,1,0,0,0}, which sends the unit point
    // (0,1) to (1,0), the end point.
    const double dx = x2 - x1, dy = y2 - y1;
    // A start and end point that coincide paint the last stop's colour everywhere.
    if (std::hypot(dx, dy) < 1e-9) return SVGPaint{stops.back().color};
    // Unit space: y' runs from the start (0) to the end point (1); x' across it.
    unitToGradient = SVGMatrix{dy, -dx, dx, dy, x1, y1};
  } else {
    const double cx = at.get("cx", 0.5, Axis::horizontal), cy = at.get("cy", 0.5, Axis::vertical);
    const double r = at.get("r", 0.5, Axis::other);
    if (!(r > 1e-9)) return SVGPaint{stops.back().color};
    const double fx = at.has("fx") ? at.get("fx", 0.5, Axis::horizontal) : cx;
    const double fy = at.has("fy") ? at.get("fy", 0.5, Axis::vertical) : cy;
    unitToGradient = SVGMatrix{r, 0, 0, r, cx, cy};
    // Focal offsets are measured in radii from the centre. For example, fx at cx + 2r gives (2,
    // 0), which the clamp below scales to (0.999, 0).
    focalX = (fx - cx) / r;
    focalY = (fy - cy) / r;
    // A focal point outside the circle is moved just inside it.
    const double distance = std::hypot(focalX, focalY);
    if (distance > 0.999) {
      focalX *= 0.999 / distance;
      focalY *= 0.999 / distance;
    }
  }
  // The maps apply right to left: unit gradient space, then gradientTransform, then the
  // bounding-box and CTM mapping. The inverse therefore maps drawing coordinates into unit
  // gradient space.
  const SVGMatrix toDrawing = concat(units, concat(gradientTransform, unitToGradient));
  auto inverse = toDrawing.inverted();
  if (!inverse) return SVGPaint{SVGNoPaint{}};
  const auto xform = toFloats(*inverse);
  // Narrowing to float can overflow to infinity even when the double inverse was finite, so the
  // values are checked again.
  if (!allFinite(xform)) return SVGPaint{SVGNoPaint{}};
  if (!merged->radial) return SVGPaint{SVGLinearGradient{xform, stops, spread}};
  return SVGPaint{SVGRadialGradient{xform, static_cast<float>(focalX), static_cast<float>(focalY),
                                    stops, spread}};
}

}  // namespace vectorine
