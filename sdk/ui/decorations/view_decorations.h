#pragma once
// The abilities node views need on any view: background colour, a transform that animates only
// inside a node animation, the layout-reported and user-interaction flags, overflow clipping
// tied to the corner radius, and CSS-like linear and radial background gradients.

#include "platform/view/color.h"
#include "platform/view/geometry.h"
#include "platform/view/gradient_layer.h"
#include "platform/view/view.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

// One gradient as a view draws it.
struct CuiGradientSpec {
  bool isRadial = false;
  double angle = 0;        // linear: direction in degrees, 0 towards the top
  std::uint32_t shape = 0;   // radial: 0 ellipse, 1 circle
  std::uint32_t extent = 0;  // 0 farthest-corner, 1 closest-side, 2 closest-corner, 3 farthest-side, 4 explicit
  double cx = 0.5, cy = 0.5;  // centre as fractions of the box
  double rx = 0, ry = 0;      // explicit radii (extent 4)
  std::uint32_t rUnitX = 0, rUnitY = 0;  // 1: fraction of the box side; other: points
  std::vector<platform::view::Color> colors;
  std::vector<double> locations;
};

// A gradient layer that keeps its spec's geometry, so that layout needs only the layer.
class CuiGradientLayer : public platform::view::GradientLayer {
 public:
  std::optional<double> cuiAngle;
  std::optional<std::uint32_t> cuiShape, cuiExtent, cuiRUnitX, cuiRUnitY;
  std::optional<double> cuiCx, cuiCy, cuiRx, cuiRy;
};

// Per-view state, made on first use.
struct ViewDecorationState {
  std::optional<platform::view::Color> backgroundColor;
  std::optional<platform::view::AffineTransform> transform;  // the last transform set
  bool didReportLayout = false;
  bool overflowVisible = false;
  std::vector<std::shared_ptr<CuiGradientLayer>> gradientLayers;
};

// Background colour (none clears it).
void setBackgroundColor(platform::view::View& view, std::optional<platform::view::Color> color);
std::optional<platform::view::Color> backgroundColor(const platform::view::View& view);

// Sets the view's transform (about its centre). Inside a node animation it animates from what
// is shown over the animation's duration; outside, it takes effect at once.
void setViewTransform(platform::view::View& view, const platform::view::AffineTransform& transform);
std::optional<platform::view::AffineTransform> viewTransform(const platform::view::View& view);

bool didReportLayout(const platform::view::View& view);
void setDidReportLayout(platform::view::View& view);

// Whether the view takes mouse events (true unless set false).
bool isUserInteractionEnabled(const platform::view::View& view);
void setUserInteractionEnabled(platform::view::View& view, bool enabled);

bool overflowVisible(const platform::view::View& view);
void setOverflowVisible(platform::view::View& view, bool visible);  // then applies the clipping
// Clips the layer exactly when overflow is not visible and the layer has a corner radius.
void applyOverflowClipping(platform::view::View& view);

void setGradients(platform::view::View& view, const std::vector<CuiGradientSpec>& specs);
void layoutGradient(platform::view::View& view);
void removeGradient(platform::view::View& view);
const std::vector<std::shared_ptr<CuiGradientLayer>>& gradientLayers(const platform::view::View& view);

// Start and end points, in the unit space of a w × h box, of the gradient layers.
struct GradientPoints {
  platform::view::Point start, end;
};
GradientPoints linearGradientPoints(double angleDegrees, double w, double h);
GradientPoints radialGradientPoints(const CuiGradientLayer& layer, double w, double h);

}  // namespace vantrel
