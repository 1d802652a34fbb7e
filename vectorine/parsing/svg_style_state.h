#pragma once
// Presentation properties of one element as the parser walks the tree: the inherited ones come
// from the parent, the element's own ones start fresh.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "svg_length.h"
#include "svg_matrix.h"
#include "vectorine/svg_records.h"

namespace vectorine {

struct SVGPaintSpec {
  enum class Kind { none, color, currentColor, url };
  Kind kind = Kind::none;
  SVGColor color;
  std::string url;                    // gradient id, without '#'
  std::optional<SVGColor> fallback;  // used when the id names no gradient
};

struct SVGStyleState {
  // Inherited.
  SVGPaintSpec fill{SVGPaintSpec::Kind::color, SVGColor{0, 0, 0, 1}, {}, {}};
  float fillOpacity = 1;
  SVGFillRule fillRule = SVGFillRule::winding;
  SVGPaintSpec stroke;
  float strokeOpacity = 1;
  double strokeWidth = 1;
  SVGLineCap lineCap = SVGLineCap::butt;
  SVGLineJoin lineJoin = SVGLineJoin::miter;
  float miterLimit = 4;
  std::vector<double> dashArray;  // empty: solid
  double dashOffset = 0;
  SVGColor color{0, 0, 0, 1};
  bool visible = true;
  // The product of the ancestors' opacities.
  float inheritedOpacity = 1;

  // The element's own.
  float opacity = 1;
  bool displayNone = false;
  SVGMatrix transform;
  SVGColor stopColor{0, 0, 0, 1};
  float stopOpacity = 1;

  // The state a child starts from.
  SVGStyleState childState() const;
  float effectiveOpacity() const { return inheritedOpacity * opacity; }
};

// Applies one presentation property (attribute or declaration). Unknown names and values that
// cannot be read change nothing and answer false.
bool applySVGProperty(SVGStyleState& state, std::string_view name, std::string_view value,
                      const SVGViewport& viewport);

}  // namespace vectorine
