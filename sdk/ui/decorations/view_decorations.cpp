/*
 * Keeps per-view decoration state in a ViewDecorationState attached to the view and mirrors it
 * onto the view's layer. Setters create the state and push the value to the layer; getters read it
 * without creating it. Gradients are CuiGradientLayer sublayers that setGradients adds, trims and
 * configures to match a spec list. layoutGradient then sizes each one to the view and turns its
 * stored geometry into unit-space start and end points, which depend on the current bounds.
 */
#include "ui/decorations/view_decorations.h"

#include "platform/view/animation_group.h"
#include "ui/decorations/node_animation.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace vantrel {

using platform::view::AffineTransform;
using platform::view::Point;
using platform::view::View;

namespace {
// findAttached gives null when no state exists, so getters never create it; writable() makes the
// state on first use.
const ViewDecorationState* stateOf(const View& view) { return view.findAttached<ViewDecorationState>(); }
ViewDecorationState& writable(View& view) { return view.attached<ViewDecorationState>(); }
}  // namespace

void setBackgroundColor(View& view, std::optional<platform::view::Color> color) {
  writable(view).backgroundColor = color;
  view.layer().setBackgroundColor(color);
}

std::optional<platform::view::Color> backgroundColor(const View& view) {
  const auto* s = stateOf(view);
  return s ? s->backgroundColor : std::nullopt;
}

void setViewTransform(View& view, const AffineTransform& target) {
  writable(view).transform = target;
  platform::view::Layer& layer = view.layer();
  // Zero outside a node animation; inside one, the running group's duration.
  const double d = NodeAnimation::inFlight() ? NodeAnimation::duration() : 0;
  // Read before the new model value is set, so an interrupted animation restarts from what is
  // currently on screen.
  const AffineTransform from = layer.presentationTransform();
  {
    platform::view::Transaction quiet;
    layer.setTransform(target);
  }
  // Returning to identity with nothing to animate: dropping the explicit animation leaves the
  // identity model value in force.
  if (target.isIdentity() && d <= 0) {
    layer.removeAnimation("cuiTransform");
    return;
  }
  platform::view::Animation animation;
  animation.property = platform::view::AnimatedProperty::Transform;
  // Outside a node animation the change shows at once, whenever the next frame reads the clock.
  animation.from = d > 0 ? from : target;
  animation.to = target;
  // The duration is always positive; outside a node animation from equals to, so this only
  // replaces any earlier cuiTransform animation with one that holds the target.
  animation.duration = std::max(d, 0.0001);
  animation.timing = platform::view::TimingFunction::EaseInEaseOut;
  animation.fillForwards = true;
  animation.removedOnCompletion = false;
  layer.addAnimation("cuiTransform", std::move(animation));
}

std::optional<AffineTransform> viewTransform(const View& view) {
  const auto* s = stateOf(view);
  return s ? s->transform : std::nullopt;
}

bool didReportLayout(const View& view) {
  const auto* s = stateOf(view);
  return s && s->didReportLayout;
}

void setDidReportLayout(View& view) { writable(view).didReportLayout = true; }

bool isUserInteractionEnabled(const View& view) { return view.isUserInteractionEnabled(); }
void setUserInteractionEnabled(View& view, bool enabled) { view.setUserInteractionEnabled(enabled); }

bool overflowVisible(const View& view) {
  const auto* s = stateOf(view);
  return s && s->overflowVisible;
}

void setOverflowVisible(View& view, bool visible) {
  writable(view).overflowVisible = visible;
  applyOverflowClipping(view);
}

void applyOverflowClipping(View& view) {
  // The corner radius is read only now; overflow visible or a zero radius turns masking off.
  const bool clip = !overflowVisible(view) && view.layer().cornerRadius() > 0;
  platform::view::Transaction quiet;
  view.layer().setMasksToBounds(clip);
}

// Gradients --------------------------------------------------------------------------------------

const std::vector<std::shared_ptr<CuiGradientLayer>>& gradientLayers(const View& view) {
  // Static empty list, so the returned reference stays valid for views that never had gradients.
  static const std::vector<std::shared_ptr<CuiGradientLayer>> none;
  const auto* s = stateOf(view);
  return s ? s->gradientLayers : none;
}

void removeGradient(View& view) {
  // findAttached rather than writable, so a view without state does not get one made just to
  // remove nothing.
  ViewDecorationState* s = view.findAttached<ViewDecorationState>();
  if (!s) return;
  for (auto& layer : s->gradientLayers) layer->removeFromSuperlayer();
  s->gradientLayers.clear();
}

void setGradients(View& view, const std::vector<CuiGradientSpec>& specs) {
  if (specs.empty()) {
    removeGradient(view);
    return;
  }
  auto& layers = writable(view).gradientLayers;
  platform::view::Transaction quiet;
  // Existing layers are reused in order. Only the count changes: new layers go in at sublayer
  // index 0, and surplus ones leave from the end.
  while (layers.size() < specs.size()) {
    auto layer = std::make_shared<CuiGradientLayer>();
    view.layer().insertSublayer(layer, 0);  // below everything already there
    layers.push_back(layer);
  }
  while (layers.size() > specs.size()) {
    layers.back()->removeFromSuperlayer();
    layers.pop_back();
  }
  for (std::size_t i = 0; i < specs.size(); ++i) {
    const CuiGradientSpec& spec = specs[i];
    CuiGradientLayer& layer = *layers[i];
    // Depth follows spec order: spec 0 gets -1, spec 1 gets -2, and so on.
    layer.setZPosition(-static_cast<double>(i + 1));
    layer.setColors(spec.colors);
    layer.setLocations(spec.locations);
    // Only the fields of the chosen kind are set. Values of the other kind left on a reused layer
    // stay, but layoutGradient does not read them for this type.
    if (spec.isRadial) {
      layer.setType(platform::view::GradientLayer::Type::Radial);
      layer.cuiShape = spec.shape;
      layer.cuiExtent = spec.extent;
      layer.cuiCx = spec.cx;
      layer.cuiCy = spec.cy;
      layer.cuiRx = spec.rx;
      layer.cuiRy = spec.ry;
      layer.cuiRUnitX = spec.rUnitX;
      layer.cuiRUnitY = spec.rUnitY;
    } else {
      layer.setType(platform::view::GradientLayer::Type::Axial);
      layer.cuiAngle = spec.angle;
    }
  }
  layoutGradient(view);
}

GradientPoints linearGradientPoints(double angleDegrees, double w, double h) {
  // A zero, negative or NaN side gives the angle-0 direction, bottom centre to top centre.
  if (!(w > 0) || !(h > 0)) return {{0.5, 1}, {0.5, 0}};
  const double theta = (std::isfinite(angleDegrees) ? angleDegrees : 0) * std::numbers::pi / 180;
  const double s = std::sin(theta), c = std::cos(theta);
  // L is the gradient line length at which the box corners land on 0 and 1. With w = 200, h = 100
  // at 90°: s = 1, c = 0, L = 200, so the line runs from (0, 0.5) to (1, 0.5). At 0° it runs from
  // (0.5, 1) to (0.5, 0).
  const double L = std::fabs(s * w) + std::fabs(c * h);
  return {{(w / 2 - s * L / 2) / w, (h / 2 + c * L / 2) / h}, {(w / 2 + s * L / 2) / w, (h / 2 - c * L / 2) / h}};
}

GradientPoints radialGradientPoints(const CuiGradientLayer& layer, double w, double h) {
  // Absent fields fall back to ellipse, farthest-corner, the box centre and zero radii.
  const bool circle = layer.cuiShape.value_or(0) == 1;
  const std::uint32_t extent = layer.cuiExtent.value_or(0);
  const double cx = layer.cuiCx.value_or(0.5), cy = layer.cuiCy.value_or(0.5);
  const double rx = layer.cuiRx.value_or(0), ry = layer.cuiRy.value_or(0);
  if (!(w > 0) || !(h > 0)) return {{cx, cy}, {cx + 0.5, cy + 0.5}};
  double RX = 0, RY = 0;
  if (extent == 4) {
    // Explicit radii: unit 1 scales by the box side; any other unit is taken as points.
    RX = layer.cuiRUnitX.value_or(0) == 1 ? rx * w : rx;
    RY = layer.cuiRUnitY.value_or(0) == 1 ? ry * h : ry;
  } else {
    const double left = cx * w, right = (1 - cx) * w, top = cy * h, bottom = (1 - cy) * h;
    const double minX = std::min(left, right), maxX = std::max(left, right);
    const double minY = std::min(top, bottom), maxY = std::max(top, bottom);
    switch (extent) {
      case 1:
        if (circle) RX = RY = std::min(minX, minY);
        else RX = minX, RY = minY;
        break;
      case 2:
        if (circle) RX = RY = std::hypot(minX, minY);
        else RX = minX * std::numbers::sqrt2, RY = minY * std::numbers::sqrt2;
        break;
      case 3:
        if (circle) RX = RY = std::max(maxX, maxY);
        else RX = maxX, RY = maxY;
        break;
      // Extent 0 and any unknown value act as farthest-corner.
      default:
        if (circle) RX = RY = std::hypot(maxX, maxY);
        else RX = maxX * std::numbers::sqrt2, RY = maxY * std::numbers::sqrt2;
        break;
    }
  }
  // The end point is the centre offset by the radii as fractions of the box. For w = 200, h = 100,
  // cx = 0.25, cy = 0.5 and a circle with extent 3: RX = RY = 150, so the end is (1.0, 2.0).
  return {{cx, cy}, {cx + RX / w, cy + RY / h}};
}

void layoutGradient(View& view) {
  const ViewDecorationState* s = stateOf(view);
  if (!s || s->gradientLayers.empty()) return;
  const platform::view::Rect bounds = view.bounds();
  platform::view::Transaction quiet;
  for (const auto& layer : s->gradientLayers) {
    layer->setFrame(bounds);
    // Each layer copies the view's corner radius, so the gradient follows the view's rounding.
    layer->setCornerRadius(view.layer().cornerRadius());
    const GradientPoints p = layer->type() == platform::view::GradientLayer::Type::Radial
                                 ? radialGradientPoints(*layer, bounds.width, bounds.height)
                                 : linearGradientPoints(layer->cuiAngle.value_or(0), bounds.width, bounds.height);
    layer->setPoints(p.start, p.end);
  }
}

}  // namespace vantrel
