/*
 * Draws a text node's string with fonts resolved through Pango and reports its size to the layout
 * core. Each style setter stores its value and calls applyContent. applyContent resolves the font
 * again when needsFontUpdate_ is set, then pushes the text and a full TextStyle into layout_.
 * Setters that change the size also call invalidateMeasure, which marks the layout node dirty and
 * schedules its screen's flush. measure lays the content out at the proposed width, and draw
 * paints inside the padding learned in didApplyLayout. Colour and font family follow the theme
 * until set explicitly, after which applyThemeDefaults leaves them alone.
 */
#include "ui/nodes/node_text.h"

#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "ui/creator_ui_store.h"
#include "ui/decorations/color_hex32.h"
#include "ui/fonts/font_registry.h"
#include "ui/nodes/node_factory.h"
#include "ui/screen/ui_screen.h"
#include "ui/theme/theme.h"

#include <pango/pango.h>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace pv = platform::view;

namespace {

// Where a measure is not bounded.
constexpr double kUnboundedWidth = 100000;

// The theme's text colour: none when the theme has no "color"; a text that is no colour parses
// to transparent.
std::optional<pv::Color> themeColor() {
  std::optional<std::string> text = Theme::value("color");
  if (!text) return std::nullopt;
  return colorFromHex32(getColor(text->c_str()));
}

// The script's text as shown: an absent or null value shows nothing.
std::string shownText(JSContextRef context, JSValueRef value) {
  // Checking before toText keeps undefined and null from being converted at all.
  if (value == nullptr || JSValueIsUndefined(context, value) || JSValueIsNull(context, value)) return "";
  return toText(context, value);
}

}  // namespace

NodeText::NodeText(std::string type, CUINodeRef nodePtr, JSContextRef context, JSObjectRef nodeObject,
                   CreatorUIStore* store)
    : Node(std::move(type), nodePtr, context, nodeObject), store_(store) {
  // The initial text comes from the object's "_text"; without an object the node starts empty.
  if (context && nodeObject) content_ = shownText(context, getProperty(context, nodeObject, "_text"));
  // Colour falls back to the built-in text colour when the theme has none; the family stays unset
  // when the theme has no "fontFamily".
  textColor_ = themeColor().value_or(builtInTextColor());
  fontFamily_ = Theme::value("fontFamily");
}

void NodeText::applyContent() {
  // The font is resolved only after a font property changed; other setters reuse the cached
  // family, weight and italic flag.
  if (needsFontUpdate_) {
    canvas::FontDescriptionPtr font = FontManager::shared().font(fontFamily_, fontWeight_, fontStyle_, fontSize_);
    // Style 2 asks the font manager for an italic variant; any other style value keeps the
    // resolved font.
    if (fontStyle_ == 2) font = FontManager::shared().italicized(font);
    const char* family = pango_font_description_get_family(font.get());
    // A description without a family gives an empty family name instead of a null pointer.
    resolvedFont_.family = family ? family : "";
    resolvedFont_.weight = static_cast<int>(pango_font_description_get_weight(font.get()));
    // Any Pango style other than normal, oblique included, counts as italic.
    resolvedFont_.italic = pango_font_description_get_style(font.get()) != PANGO_STYLE_NORMAL;
    needsFontUpdate_ = false;
  }
  pv::TextStyle style;
  style.family = resolvedFont_.family;
  style.weight = resolvedFont_.weight;
  style.italic = resolvedFont_.italic;
  style.size = fontSize_;
  style.color = textColor_;
  style.alignment = alignment_;
  style.lineBreak = lineBreak_;
  style.maxLines = maxLines_;
  style.letterSpacing = letterSpacing_;
  style.lineHeight = lineHeight_;
  style.underline = decoration_ == TextDecoration::Underline;
  style.strikethrough = decoration_ == TextDecoration::LineThrough;
  // Every call rebuilds the whole style, so each setter only changes its own field before calling
  // here.
  layout_.setText(content_);
  layout_.setStyle(style);
  setNeedsDisplay();
}

void NodeText::draw(cairo_t* cr) {
  // The measure was of the content box; the frame adds the padding and border around it.
  const pv::Size size = frame().size();
  // Example: a 120×40 frame with 4-point padding on the left and right draws into a rectangle 112
  // wide at x 4.
  layout_.draw(cr, pv::Rect(padding_.left, padding_.top, size.width - padding_.left - padding_.right,
                            size.height - padding_.top - padding_.bottom));
}

void NodeText::didApplyLayout() {
  const pv::EdgeInsets padding = layoutContentInsets(nodePtr());
  // Only a change of insets repaints; repeated layouts with the same padding draw nothing new.
  if (padding == padding_) return;
  padding_ = padding;
  setNeedsDisplay();
}

std::int64_t NodeText::measure(float width, std::uint8_t, float, std::uint8_t) {
  // Recording the measure lets invalidateMeasure skip nodes the core has never measured.
  hasMeasure_ = true;
  applyContent();
  // Example: NaN, a negative width or 250000 all measure at 100000, while 180 measures at 180.
  const double bound = std::isfinite(width) && width >= 0 ? std::min<double>(width, kUnboundedWidth) : kUnboundedWidth;
  // A zero width still lays out one character a line rather than unbounded lines.
  const pv::Size size = layout_.measure(std::max(bound, 1.0));
  // Rounding up keeps the frame from falling a fraction short of the laid-out text; for example,
  // 37.2 becomes 38.
  return packMeasuredSize(static_cast<float>(std::ceil(size.width)), static_cast<float>(std::ceil(size.height)));
}

std::shared_ptr<UIScreen> NodeText::owningScreen() const {
  // The screen registered for this node comes first and the store's current screen is the
  // fallback; with neither, no flush happens.
  if (std::shared_ptr<UIScreen> screen = CreatorUIStore::getNodeScreen(handleValue(nodePtr()))) return screen;
  return store_ ? store_->currentScreen() : nullptr;
}

void NodeText::invalidateMeasure() {
  // Nothing is marked before the first measure or while show() is false.
  if (!hasMeasure_ || !show()) return;
  markNodeDirty(nodePtr());
  // Here the flush is only scheduled, while a text update performs its flush at once.
  if (std::shared_ptr<UIScreen> screen = owningScreen()) screen->scheduleFlush();
}

void NodeText::updateNode(JSContextRef context, const std::string& key, JSValueRef value) {
  // Only the "text" key is handled here.
  if (key != "text") return;
  // The value becomes a string before posting, so the posted task carries only a std::string and
  // no script value.
  std::string text = shownText(context, value);
  std::weak_ptr<pv::View> weak = viewPtr();
  // The task holds a weak pointer to the view; a node dropped before the task runs is left alone.
  platform::postToMain([weak, text = std::move(text)]() mutable {
    std::shared_ptr<pv::View> view = weak.lock();
    if (!view) return;
    auto* self = static_cast<NodeText*>(view.get());
    self->showText(std::move(text));
    if (self->hasMeasure_ && self->show()) {
      markNodeDirty(self->nodePtr());
      // Unlike invalidateMeasure, this flush runs immediately, so the new text is measured and
      // laid out within the task.
      if (std::shared_ptr<UIScreen> screen = self->owningScreen()) screen->performFlush();
    }
  });
}

void NodeText::showText(std::string text) {
  content_ = std::move(text);
  applyContent();
}

void NodeText::fontChanged() {
  needsFontUpdate_ = true;
  applyContent();
  invalidateMeasure();
}

void NodeText::setFontSize(double size) {
  if (!std::isfinite(size)) return;
  // Example: 20000 clamps to 10000 and -4 clamps to 0; NaN leaves the size unchanged.
  fontSize_ = std::clamp(size, 0.0, 10000.0);
  fontChanged();
}

void NodeText::setFontWeight(int weight) {
  // Weights stay within 1 to 1000, so 1200 becomes 1000.
  fontWeight_ = std::clamp(weight, 1, 1000);
  fontChanged();
}

void NodeText::setFontStyle(std::uint8_t style) {
  fontStyle_ = style;
  fontChanged();
}

void NodeText::setFontFamily(const std::string& family) {
  // The explicit flag stops applyThemeDefaults from replacing this family.
  hasExplicitFontFamily_ = true;
  fontFamily_ = family;
  fontChanged();
}

void NodeText::resetFontFamily() {
  hasExplicitFontFamily_ = false;
  // Clearing the flag and reading the theme again lets later theme changes apply.
  fontFamily_ = Theme::value("fontFamily");
  fontChanged();
}

void NodeText::setColor(pv::Color color) {
  hasExplicitColor_ = true;
  textColor_ = color;
  applyContent();
}

void NodeText::resetColor() {
  hasExplicitColor_ = false;
  textColor_ = themeColor().value_or(builtInTextColor());
  applyContent();
}

void NodeText::setTextAlign(TextAlignment alignment) {
  switch (alignment) {
    case TextAlignment::Center: alignment_ = pv::TextAlignment::Center; break;
    case TextAlignment::Right: alignment_ = pv::TextAlignment::Right; break;
    // Natural is left for the left-to-right texts the view layer lays out.
    case TextAlignment::Natural:
    case TextAlignment::Left: alignment_ = pv::TextAlignment::Left; break;
  }
  applyContent();
}

void NodeText::setLineHeight(double height) {
  // NaN or infinity becomes 0, and an unchanged value returns before anything is laid out or
  // re-measured.
  const double value = std::isfinite(height) ? std::clamp(height, 0.0, 100000.0) : 0;
  if (value == lineHeight_) return;
  lineHeight_ = value;
  applyContent();
  invalidateMeasure();
}

void NodeText::setLetterSpacing(double spacing) {
  // Non-finite spacing becomes 0; other values clamp to the range -10000 to 10000.
  letterSpacing_ = std::isfinite(spacing) ? std::clamp(spacing, -10000.0, 10000.0) : 0;
  applyContent();
  invalidateMeasure();
}

void NodeText::setTextDecoration(const std::string& decoration) {
  // An unknown value returns before applyContent, so the previous decoration stays.
  if (decoration == "underline") decoration_ = TextDecoration::Underline;
  else if (decoration == "line-through") decoration_ = TextDecoration::LineThrough;
  else if (decoration == "none") decoration_ = TextDecoration::None;
  else return;
  applyContent();
}

void NodeText::setTextOverflow(const std::string& overflow) {
  // "ellipsis" truncates the tail and "clip" wraps at words; any other value leaves the current
  // mode.
  if (overflow == "ellipsis") lineBreak_ = pv::LineBreak::TruncateTail;
  else if (overflow == "clip") lineBreak_ = pv::LineBreak::WordWrap;
  else return;
  applyContent();
}

void NodeText::setMaximumNumberOfLines(int lines) {
  // Negative counts become 0.
  maxLines_ = std::max(lines, 0);
  applyContent();
}

void NodeText::applyThemeDefaults(std::optional<pv::Color> color, std::optional<std::string> fontFamily) {
  // An explicit colour survives theme changes; otherwise the new theme colour applies, or the
  // built-in colour when the theme has none.
  if (!hasExplicitColor_) {
    textColor_ = color.value_or(builtInTextColor());
    applyContent();
  }
  // The font is resolved again only when the theme's family differs from the current one.
  if (!hasExplicitFontFamily_ && fontFamily != fontFamily_) {
    fontFamily_ = std::move(fontFamily);
    fontChanged();
  }
}

// Makes the next applyContent resolve the font anew, and marks the node for re-measuring.
void NodeText::invalidateResolvedFont() { fontChanged(); }

void registerTextNodeClass() {
  // The registry brings the deterministic system font with it.
  FontManager::shared();
  registerNodeClass("text", [](const NodeCreation& c) {
    return std::make_shared<NodeText>(c.type, c.node, c.context, c.object, c.store);
  });
}

}  // namespace vantrel
