#pragma once
// Per-edge borders and per-corner radii for any view. Borders are up to four strips laid over
// the view's edges (they overlap at the corners); radii become the layer's one corner radius
// (the largest) and the mask of the corners that are rounded.

#include "platform/view/color.h"
#include "platform/view/layer.h"
#include "platform/view/view.h"

#include <array>
#include <memory>
#include <optional>

namespace vantrel {

enum class BorderEdge { Top = 0, Right = 1, Bottom = 2, Left = 3 };

struct BorderState {
  std::array<double, 4> widths{};  // by edge; never negative
  std::array<std::optional<platform::view::Color>, 4> colors;
  std::array<std::shared_ptr<platform::view::Layer>, 4> layers;  // exactly while an edge is drawn
};

// Corner slots: 0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right.
struct CornerRadiusState {
  std::array<double, 4> radii{};  // never negative
};

// The platform corner bits of the four radius slots.
inline constexpr std::array<unsigned, 4> kCornerMasks = {
    platform::view::kCornerTopLeft, platform::view::kCornerTopRight, platform::view::kCornerBottomLeft,
    platform::view::kCornerBottomRight};

// Z position of border strips: above the view's content and subviews.
inline constexpr double kBorderStripZ = 1000;

// A negative or NaN width is stored as 0. Lays the strips out at once.
void setBorderWidth(platform::view::View& view, BorderEdge edge, double width);
// None clears the edge's colour. Lays the strips out at once.
void setBorderColor(platform::view::View& view, BorderEdge edge, std::optional<platform::view::Color> color);
// Brings the strips in line with the record and the view's current size.
void layoutBorders(platform::view::View& view);
const BorderState* borderState(const platform::view::View& view);
// The strip rectangle of an edge for a view of `size` and the given widths.
platform::view::Rect borderStripRect(BorderEdge edge, platform::view::Size size, const std::array<double, 4>& widths);

const CornerRadiusState* cornerRadiusState(const platform::view::View& view);
// Made on first use (four zeros); from then on the radii are applied again whenever the
// view's size changes, so a radius set before layout is clamped to the laid-out size.
CornerRadiusState& cornerRadiusStateForWriting(platform::view::View& view);
// The shorthand radius: all four slots. A negative or NaN radius is stored as 0. Applies.
void setCornerRadius(platform::view::View& view, double radius);
// One slot (0 top-left, 1 top-right, 2 bottom-left, 3 bottom-right). Applies.
void setCornerRadius(platform::view::View& view, int slot, double radius);
// Applies the record to the layer: radius, masked corners, then overflow clipping.
void applyCornerRadii(platform::view::View& view);

}  // namespace vantrel
