#pragma once
// A layer that fills its (rounded) bounds with a gradient. Points are in the unit space of the
// layer's bounds: (0, 0) top left, (1, 1) bottom right. Axial: colours run from `startPoint`
// to `endPoint`. Radial: an ellipse centred on `startPoint` whose radii reach `endPoint`
// ((end.x − start.x)·width across, (end.y − start.y)·height down).

#include "platform/view/layer.h"

#include <vector>

namespace platform::view {

class GradientLayer : public Layer {
 public:
  enum class Type { Axial, Radial };

  static std::shared_ptr<GradientLayer> make() { return std::make_shared<GradientLayer>(); }

  Type type() const { return type_; }
  void setType(Type type);
  const std::vector<Color>& colors() const { return colors_; }
  void setColors(std::vector<Color> colors);
  // One position (0..1) per colour; empty spreads the colours evenly.
  const std::vector<double>& locations() const { return locations_; }
  void setLocations(std::vector<double> locations);
  Point startPoint() const { return start_; }
  Point endPoint() const { return end_; }
  void setPoints(Point start, Point end);

 protected:
  void drawContent(cairo_t* cr) override;

 private:
  Type type_ = Type::Axial;
  std::vector<Color> colors_;
  std::vector<double> locations_;
  Point start_{0.5, 0};
  Point end_{0.5, 1};
};

}  // namespace platform::view
