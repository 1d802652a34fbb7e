// Appliers of every node view: visibility, clipping, borders, colours, radii, opacity, presses
// and background images.

#include "ui/appliers/appliers.h"

#include "ui/appliers/applier_lookup.h"
#include "ui/appliers/background_image_hooks.h"
#include "ui/decorations/borders_and_radii.h"
#include "ui/decorations/color_hex32.h"
#include "ui/decorations/view_decorations.h"

#include <cmath>
#include <cstring>
#include <string>

namespace vantrel {

// A function-local static gives one hook set for the process, created on first use; the appliers
// check each hook before calling it.
BackgroundImageHooks& backgroundImageHooks() {
  static BackgroundImageHooks hooks;
  return hooks;
}

}  // namespace vantrel

namespace vantrel::appliers {

namespace pv = platform::view;

namespace {

// A null value counts as no match, so display, overflow and pointerEvents treat null as their
// non-keyword case.
bool textIs(const char* value, const char* expected) { return value && std::strcmp(value, expected) == 0; }

void edgeWidth(std::int32_t screenId, CUINodeRef node, BorderEdge edge, float value) {
  if (pv::View* view = lookupView(screenId, node)) setBorderWidth(*view, edge, value);
}

void edgeColor(std::int32_t screenId, CUINodeRef node, BorderEdge edge, std::uint32_t packed) {
  if (pv::View* view = lookupView(screenId, node)) setBorderColor(*view, edge, colorFromHex32(packed));
}

// slot is the corner index passed by the per-corner appliers below; NaN and negative radii become
// 0.
void cornerRadius(std::int32_t screenId, CUINodeRef node, int slot, float value) {
  if (pv::View* view = lookupView(screenId, node)) setCornerRadius(*view, slot, std::isnan(value) || value < 0 ? 0 : value);
}

}  // namespace

// display looks up the screen itself instead of calling lookupView, because it also needs the
// screen to schedule a flush after the hidden flag changes.
void display(std::int32_t screenId, CUINodeRef node, const char* value) {
  std::shared_ptr<UIScreen> screen = CreatorUIStore::getScreen(screenId);
  NodeProtocol* found = screen ? screen->node(node) : nullptr;
  if (!found) return;
  // Only the exact text none hides the view; any other value, null included, shows it.
  found->view().setHidden(textIs(value, "none"));
  screen->scheduleFlush();
}

// Only the exact text visible passes true; hidden, scroll, null and every other value pass false.
void overflow(std::int32_t screenId, CUINodeRef node, const char* value) {
  if (pv::View* view = lookupView(screenId, node)) setOverflowVisible(*view, textIs(value, "visible"));
}

// The shorthand width goes straight to the layer border, while the per-edge widths go through
// setBorderWidth with an edge. The colours below are split the same way.
void borderWidth(std::int32_t screenId, CUINodeRef node, float value) {
  if (pv::View* view = lookupView(screenId, node)) view->layer().setBorderWidth(value);
}

void borderTopWidth(std::int32_t s, CUINodeRef n, float v) { edgeWidth(s, n, BorderEdge::Top, v); }
void borderRightWidth(std::int32_t s, CUINodeRef n, float v) { edgeWidth(s, n, BorderEdge::Right, v); }
void borderBottomWidth(std::int32_t s, CUINodeRef n, float v) { edgeWidth(s, n, BorderEdge::Bottom, v); }
void borderLeftWidth(std::int32_t s, CUINodeRef n, float v) { edgeWidth(s, n, BorderEdge::Left, v); }

void backgroundColor(std::int32_t screenId, CUINodeRef node, std::uint32_t packed) {
  if (pv::View* view = lookupView(screenId, node)) setBackgroundColor(*view, colorFromHex32(packed));
}

void borderColor(std::int32_t screenId, CUINodeRef node, std::uint32_t packed) {
  if (pv::View* view = lookupView(screenId, node)) view->layer().setBorderColor(colorFromHex32(packed));
}

void borderTopColor(std::int32_t s, CUINodeRef n, std::uint32_t v) { edgeColor(s, n, BorderEdge::Top, v); }
void borderRightColor(std::int32_t s, CUINodeRef n, std::uint32_t v) { edgeColor(s, n, BorderEdge::Right, v); }
void borderBottomColor(std::int32_t s, CUINodeRef n, std::uint32_t v) { edgeColor(s, n, BorderEdge::Bottom, v); }
void borderLeftColor(std::int32_t s, CUINodeRef n, std::uint32_t v) { edgeColor(s, n, BorderEdge::Left, v); }

// A null source and an empty source both arrive at the hook as std::nullopt; the applier does
// nothing until the hook is installed.
void backgroundImage(std::int32_t screenId, CUINodeRef node, const char* value) {
  pv::View* view = lookupView(screenId, node);
  if (!view || !backgroundImageHooks().setBackgroundImage) return;
  std::optional<std::string> source;
  if (value && *value) source = value;
  backgroundImageHooks().setBackgroundImage(*view, std::move(source));
}

// Unlike the image, the size is always passed as text, and a null value becomes an empty string.
void backgroundSize(std::int32_t screenId, CUINodeRef node, const char* value) {
  pv::View* view = lookupView(screenId, node);
  if (!view || !backgroundImageHooks().setBackgroundSize) return;
  backgroundImageHooks().setBackgroundSize(*view, value ? value : "");
}

// The shorthand uses the single-radius setCornerRadius overload; NaN and negative radii become 0,
// so -4 gives 0.
void borderRadius(std::int32_t screenId, CUINodeRef node, float value) {
  if (pv::View* view = lookupView(screenId, node)) setCornerRadius(*view, std::isnan(value) || value < 0 ? 0 : value);
}

// The slots are not clockwise: bottom-right is 3 and bottom-left is 2.
void borderTopLeftRadius(std::int32_t s, CUINodeRef n, float v) { cornerRadius(s, n, 0, v); }
void borderTopRightRadius(std::int32_t s, CUINodeRef n, float v) { cornerRadius(s, n, 1, v); }
void borderBottomRightRadius(std::int32_t s, CUINodeRef n, float v) { cornerRadius(s, n, 3, v); }
void borderBottomLeftRadius(std::int32_t s, CUINodeRef n, float v) { cornerRadius(s, n, 2, v); }

// Opacity is passed to the layer unchecked; no clamping is done here.
void opacity(std::int32_t screenId, CUINodeRef node, float value) {
  if (pv::View* view = lookupView(screenId, node)) view->layer().setOpacity(value);
}

// Interaction is disabled only for none; auto, null and any other value enable it.
void pointerEvents(std::int32_t screenId, CUINodeRef node, const char* value) {
  if (pv::View* view = lookupView(screenId, node)) setUserInteractionEnabled(*view, !textIs(value, "none"));
}

}  // namespace vantrel::appliers
