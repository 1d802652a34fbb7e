/*
 * Keeps border and corner-radius records attached to a view and mirrors them onto its layer. Each
 * setter normalises its value, writes it into the record and re-applies at once. Borders become
 * one sublayer per drawn edge, made and removed as edges turn on and off. Radii collapse to the
 * largest value, clamped to the view's size, plus a mask of the rounded corners, and a resize
 * observer keeps that clamp current.
 */
#include "ui/decorations/borders_and_radii.h"

#include "platform/view/animation_group.h"
#include "ui/decorations/view_decorations.h"

#include <algorithm>
#include <cmath>

namespace vantrel {

using platform::view::Layer;
using platform::view::Rect;
using platform::view::Size;
using platform::view::View;

namespace {
double nonNegative(double v) { return std::isfinite(v) && v > 0 ? v : 0; }
}  // namespace

const BorderState* borderState(const View& view) { return view.findAttached<BorderState>(); }

// attached<BorderState> makes the record on first use, so setting a width on an undecorated view
// creates it.
void setBorderWidth(View& view, BorderEdge edge, double width) {
  view.attached<BorderState>().widths[static_cast<int>(edge)] = nonNegative(width);
  layoutBorders(view);
}

void setBorderColor(View& view, BorderEdge edge, std::optional<platform::view::Color> color) {
  view.attached<BorderState>().colors[static_cast<int>(edge)] = color;
  layoutBorders(view);
}

// Edge indices follow BorderEdge, so w[0] is top and w[3] left. For a 100x40 view with widths
// {2,3,4,5}, Right is {97,0,3,40} and Bottom {0,36,100,4}; Top and Bottom span the full width, so
// they overlap the side strips at the corners.
Rect borderStripRect(BorderEdge edge, Size size, const std::array<double, 4>& w) {
  const double W = size.width, H = size.height;
  switch (edge) {
    case BorderEdge::Top: return {0, 0, W, w[0]};
    case BorderEdge::Right: return {W - w[1], 0, w[1], H};
    case BorderEdge::Bottom: return {0, H - w[2], W, w[2]};
    case BorderEdge::Left: return {0, 0, w[3], H};
  }
  // Reached only for a value outside the four edges.
  return {};
}

void layoutBorders(View& view) {
  BorderState* state = view.findAttached<BorderState>();
  if (!state) return;
  // Strips sit in the layer's bounds space, so they follow a shifted bounds origin.
  const Rect bounds = view.bounds();
  platform::view::Transaction quiet;
  for (int i = 0; i < 4; ++i) {
    auto& layer = state->layers[i];
    // An edge is drawn only with both a positive width and a colour; otherwise its layer is
    // detached and dropped, so a layer exists exactly while its edge is drawn.
    if (state->widths[i] > 0 && state->colors[i]) {
      if (!layer) {
        layer = Layer::make();
        layer->setZPosition(kBorderStripZ);
        view.layer().addSublayer(layer);
      }
      const Rect strip = borderStripRect(static_cast<BorderEdge>(i), bounds.size(), state->widths);
      layer->setFrame(strip.offsetBy(bounds.x, bounds.y));
      layer->setBackgroundColor(*state->colors[i]);
    } else if (layer) {
      layer->removeFromSuperlayer();
      layer.reset();
    }
  }
}

const CornerRadiusState* cornerRadiusState(const View& view) { return view.findAttached<CornerRadiusState>(); }

// The observer is added only when the record is first made; the early return keeps repeated writes
// from stacking duplicate observers.
CornerRadiusState& cornerRadiusStateForWriting(View& view) {
  if (CornerRadiusState* existing = view.findAttached<CornerRadiusState>()) return *existing;
  CornerRadiusState& made = view.attached<CornerRadiusState>();
  // The clamp to half the shorter side depends on the size: redo it when the size changes.
  view.addResizeObserver([](View& v, Size) { applyCornerRadii(v); });
  return made;
}

void setCornerRadius(View& view, double radius) {
  cornerRadiusStateForWriting(view).radii.fill(nonNegative(radius));
  applyCornerRadii(view);
}

void setCornerRadius(View& view, int slot, double radius) {
  // Slots outside 0 to 3 are ignored, and no record is made for them.
  if (slot < 0 || slot > 3) return;
  cornerRadiusStateForWriting(view).radii[static_cast<std::size_t>(slot)] = nonNegative(radius);
  applyCornerRadii(view);
}

void applyCornerRadii(View& view) {
  const CornerRadiusState* state = view.findAttached<CornerRadiusState>();
  if (!state) return;
  double r = 0;
  for (double v : state->radii)
    if (v > r) r = v;  // NaN never compares greater
  const Size size = view.bounds().size();
  const double half = std::min(size.width, size.height) / 2;
  // For radii {10,0,0,30} on a 40x20 view: r is 30, half is 10, so the radius is 10. A zero-sized
  // view (half 0) keeps r unclamped until a resize re-applies it.
  const double radius = half < r && half > 0 ? half : r;
  unsigned mask = 0;
  for (std::size_t i = 0; i < 4; ++i)
    if (state->radii[i] > 0) mask |= kCornerMasks[i];
  // All radii are zero here, so the radius is 0 as well; masking every corner changes nothing
  // visible.
  if (mask == 0) mask = platform::view::kAllCorners;
  platform::view::Transaction quiet;
  view.layer().setCornerRadius(radius);
  view.layer().setMaskedCorners(mask);
  applyOverflowClipping(view);
}

}  // namespace vantrel
