/*
 * Implements the frame and measure behaviour shared by node views, and the helpers that turn
 * layout results into view geometry. applyFrame copies a fresh layout from the layout node to the
 * view. It then lets the subclass react through didApplyLayout, calls the "ll" listeners and lays
 * out the gradient and borders again. The default measure and the text node's measure both answer
 * through packMeasuredSize.
 */
#include "ui/nodes/node_protocol.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "ui/decorations/borders_and_radii.h"
#include "ui/decorations/view_decorations.h"

#include <bit>
#include <cmath>

namespace vantrel {

namespace pv = platform::view;

namespace {

// Whole points, truncated toward zero; none for values no frame can hold.
std::optional<double> wholePoints(float value) {
  constexpr float kLimit = 1e9f;  // far beyond any screen, well inside what Cairo draws
  // Example: 12.9 gives 12 and -3.7 gives -3; NaN, infinity or 2e9 give none, and applyFrame then
  // skips the whole frame.
  if (!std::isfinite(value) || value > kLimit || value < -kLimit) return std::nullopt;
  return std::trunc(static_cast<double>(value));
}

JSObjectRef layoutObject(JSContextRef context, const CUILayout& layout) {
  JSObjectRef object = JSObjectMake(context, nullptr, nullptr);
  setProperty(context, object, "left", JSValueMakeNumber(context, layout.left));
  setProperty(context, object, "top", JSValueMakeNumber(context, layout.top));
  setProperty(context, object, "width", JSValueMakeNumber(context, layout.width));
  setProperty(context, object, "height", JSValueMakeNumber(context, layout.height));
  return object;
}

}  // namespace

pv::EdgeInsets layoutContentInsets(CUINodeRef node) {
  const CUIEdgeInsets insets = getContentInsets(node);
  // Negative, NaN or infinite sides count as 0, and sides over a million points are capped at a
  // million.
  auto side = [](float value) { return std::isfinite(value) && value > 0 ? std::min<double>(value, 1e6) : 0.0; };
  return {side(insets.top), side(insets.left), side(insets.bottom), side(insets.right)};
}

std::int64_t packMeasuredSize(float width, float height) {
  // The bits are reinterpreted, not converted: width 1.0f and height 2.0f pack 0x3F800000 into the
  // high half and 0x40000000 into the low half.
  const std::uint64_t high = std::bit_cast<std::uint32_t>(width);
  const std::uint64_t low = std::bit_cast<std::uint32_t>(height);
  return static_cast<std::int64_t>((high << 32) | low);
}

void NodeProtocol::applyFrame() {
  CUINodeRef node = nodePtr();
  // Without a new layout nothing follows, so the listeners, didApplyLayout and decoration layout
  // run only after layout passes that set the flag.
  if (!node || !hasNewLayout(node)) return;
  const CUILayout layout = getLayout(node);
  const auto left = wholePoints(layout.left), top = wholePoints(layout.top);
  const auto width = wholePoints(layout.width), height = wholePoints(layout.height);
  if (!left || !top || !width || !height) return;

  pv::View& target = view();
  const pv::Rect frame(*left, *top, *width, *height);
  // Comparing first lets an unchanged frame skip the write, while the first layout report can
  // still go out.
  const bool changed = frame != target.frame();
  if (changed) {
    if (matrix()) {
      // The frame is meant for the untransformed view.
      setViewTransform(target, pv::AffineTransform::identity());
      target.setFrame(frame);
      setViewTransform(target, *matrix());
    } else {
      target.setFrame(frame);
    }
  }
  didApplyLayout();
  if (const ProtectedValue& listeners = onLayout()) {
    // Listeners run when the frame moved or the view has never reported; an unchanged frame after
    // the first report calls nothing.
    if (changed || !didReportLayout(target)) {
      setDidReportLayout(target);
      JSContextRef context = listeners.context();
      // The listeners receive the raw float layout, not the truncated frame.
      const JSValueRef argument = layoutObject(context, layout);
      call_list(context, listeners.value(), std::span<const JSValueRef>(&argument, 1));
    }
  }
  // The gradient and borders follow the view's frame, so they are laid out after it is set.
  layoutGradient(target);
  layoutBorders(target);
}

std::int64_t NodeProtocol::measure(float width, std::uint8_t widthMode, float height, std::uint8_t heightMode) {
  // An undefined mode or a non-finite size answers 0 for that side; the exact and at-most modes
  // both answer the proposed size.
  const float w = widthMode == 0 || !std::isfinite(width) ? 0.0f : width;
  const float h = heightMode == 0 || !std::isfinite(height) ? 0.0f : height;
  return packMeasuredSize(w, h);
}

// The base class ignores every key.
void NodeProtocol::updateNode(JSContextRef, const std::string&, JSValueRef) {}

}  // namespace vantrel
