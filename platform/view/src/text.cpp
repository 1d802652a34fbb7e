/*
 * Lays out and draws styled text with Pango for the view layer. TextLayout keeps one PangoLayout,
 * created lazily on a context shared by all layouts. measure, lineCount and draw all get that
 * layout from layoutFor, which rebuilds text, font and attributes only after setText or setStyle
 * marked it dirty, and resets width and height whenever the box changes. When word wrapping or
 * truncating without letter spacing, break points from runBreaks are spliced into the text Pango
 * sees, so the laid-out string can be longer than the stored one.
 */
#include "platform/view/text.h"

#include "run_breaks.h"
#include "text_context.h"

#include <cairo.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace platform::view {

namespace {

// A weight of zero or less means normal; any other is clamped, so 50 becomes 100 and 1500 becomes
// 1000.
PangoWeight pangoWeight(int weight) {
  if (weight <= 0) return PANGO_WEIGHT_NORMAL;
  return static_cast<PangoWeight>(std::clamp(weight, 100, 1000));
}

// Points become Pango units; non-finite input gives 0, and the clamp keeps the product within int
// range (1e6 × 1024 is about 1.02e9). For example, 1.5 points gives 1536.
int toPango(double points) {
  if (!std::isfinite(points)) return 0;
  return static_cast<int>(std::lround(std::clamp(points, -1e6, 1e6) * PANGO_SCALE));
}

bool truncates(LineBreak mode) {
  return mode == LineBreak::TruncateHead || mode == LineBreak::TruncateMiddle || mode == LineBreak::TruncateTail;
}

}  // namespace

// One Pango context for the whole view layer: no hinting, greyscale antialiasing and unhinted
// metrics, so that measuring and drawing agree at any scale and pixels are the same everywhere.
PangoContext* sharedTextContext() {
  // Built once on first use and never freed; every later call returns the same context.
  static PangoContext* context = [] {
    PangoFontMap* map = pango_cairo_font_map_get_default();
    PangoContext* ctx = pango_font_map_create_context(map);
    cairo_font_options_t* options = cairo_font_options_create();
    cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
    cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
    cairo_font_options_set_antialias(options, CAIRO_ANTIALIAS_GRAY);
    pango_cairo_context_set_font_options(ctx, options);
    cairo_font_options_destroy(options);
    // Unrounded glyph positions keep fractional advances, so widths do not depend on the pixel
    // grid.
    pango_context_set_round_glyph_positions(ctx, FALSE);
    return ctx;
  }();
  return context;
}

// An empty family falls back to "Sans", and a non-finite size to 14. The size is clamped to
// 0.1–4096 points and set as an absolute size in Pango units.
PangoFontDescription* newFontDescription(const TextStyle& style) {
  PangoFontDescription* font = pango_font_description_new();
  pango_font_description_set_family(font, style.family.empty() ? "Sans" : style.family.c_str());
  pango_font_description_set_absolute_size(font, std::clamp(std::isfinite(style.size) ? style.size : 14.0, 0.1, 4096.0) * PANGO_SCALE);
  pango_font_description_set_weight(font, pangoWeight(style.weight));
  pango_font_description_set_style(font, style.italic ? PANGO_STYLE_ITALIC : PANGO_STYLE_NORMAL);
  return font;
}

TextLayout::TextLayout() = default;

// layout_ exists only once layoutFor has run.
TextLayout::~TextLayout() {
  if (layout_) g_object_unref(layout_);
}

// Setting the same text returns early, so the cached layout stays clean.
void TextLayout::setText(std::string utf8) {
  if (utf8 == text_) return;
  // Pango wants valid UTF-8: replace what is not.
  if (!g_utf8_validate(utf8.data(), static_cast<gssize>(utf8.size()), nullptr)) {
    // Invalid sequences are replaced, and the fixed copy is taken into utf8 before the GLib buffer
    // is freed.
    gchar* fixed = g_utf8_make_valid(utf8.data(), static_cast<gssize>(utf8.size()));
    utf8 = fixed;
    g_free(fixed);
  }
  text_ = std::move(utf8);
  dirty_ = true;
}

void TextLayout::setStyle(const TextStyle& style) {
  if (style == style_) return;
  style_ = style;
  dirty_ = true;
}

// A width or height that is non-finite or not positive is stored as -1, meaning unbounded. The
// layout is reused only when nothing is dirty and both values match the last call. measure passes
// height -1 while draw passes the box height, so alternating calls reset the size settings but not
// the text.
PangoLayout* TextLayout::layoutFor(double width, double height) const {
  if (!layout_) layout_ = pango_layout_new(sharedTextContext());
  const bool unbounded = !std::isfinite(width) || width <= 0;
  const double w = unbounded ? -1 : width;
  const double h = std::isfinite(height) && height > 0 ? height : -1;
  if (!dirty_ && w == layoutWidth_ && h == layoutHeight_) return layout_;

  if (dirty_) {
    // Long runs without a break wrap in linear time; letter spacing would show their breaks.
    const bool wordWraps = style_.lineBreak == LineBreak::WordWrap || truncates(style_.lineBreak);
    const std::vector<std::size_t> breaks =
        wordWraps && style_.letterSpacing == 0 ? runBreaks(text_) : std::vector<std::size_t>{};
    std::string shown;
    if (!breaks.empty()) {
      // The loop expects ascending offsets no greater than the text size. Breaks {4, 8} on 10
      // bytes give bytes 0–3, a break, bytes 4–7, a break, then bytes 8–9.
      shown.reserve(text_.size() + breaks.size() * kRunBreakBytes);
      std::size_t copied = 0;
      for (const std::size_t at : breaks) {
        shown.append(text_, copied, at - copied);
        shown += kRunBreak;
        copied = at;
      }
      shown.append(text_, copied);
    }
    const std::string& laidOut = breaks.empty() ? text_ : shown;
    // With breaks spliced in, byte offsets in the Pango layout no longer match offsets in text_.
    pango_layout_set_text(layout_, laidOut.data(), static_cast<int>(laidOut.size()));
    PangoFontDescription* font = newFontDescription(style_);
    pango_layout_set_font_description(layout_, font);
    pango_font_description_free(font);

    PangoAttrList* attrs = pango_attr_list_new();
    if (style_.letterSpacing != 0 && std::isfinite(style_.letterSpacing))
      pango_attr_list_insert(attrs, pango_attr_letter_spacing_new(toPango(style_.letterSpacing)));
    if (style_.lineHeight > 0 && std::isfinite(style_.lineHeight))
      pango_attr_list_insert(attrs, pango_attr_line_height_new_absolute(toPango(style_.lineHeight)));
    if (style_.underline) pango_attr_list_insert(attrs, pango_attr_underline_new(PANGO_UNDERLINE_SINGLE));
    if (style_.strikethrough) pango_attr_list_insert(attrs, pango_attr_strikethrough_new(TRUE));
    // Keeps Pango from drawing hyphens where a line wraps at the breaks that were spliced in.
    if (!breaks.empty()) pango_attr_list_insert(attrs, pango_attr_insert_hyphens_new(FALSE));
    pango_layout_set_attributes(layout_, attrs);
    pango_attr_list_unref(attrs);

    switch (style_.alignment) {
      case TextAlignment::Left: pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT); break;
      case TextAlignment::Center: pango_layout_set_alignment(layout_, PANGO_ALIGN_CENTER); break;
      case TextAlignment::Right: pango_layout_set_alignment(layout_, PANGO_ALIGN_RIGHT); break;
      // Justified text starts from the left, and the justify flag set next stretches its lines.
      case TextAlignment::Justified: pango_layout_set_alignment(layout_, PANGO_ALIGN_LEFT); break;
    }
    pango_layout_set_justify(layout_, style_.alignment == TextAlignment::Justified);
    // Every mode except CharWrap wraps at words first and falls back to characters.
    pango_layout_set_wrap(layout_, style_.lineBreak == LineBreak::CharWrap ? PANGO_WRAP_CHAR : PANGO_WRAP_WORD_CHAR);
    switch (style_.lineBreak) {
      case LineBreak::TruncateHead: pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_START); break;
      case LineBreak::TruncateMiddle: pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_MIDDLE); break;
      case LineBreak::TruncateTail: pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_END); break;
      default: pango_layout_set_ellipsize(layout_, PANGO_ELLIPSIZE_NONE); break;
    }
  }
  // Clip mode never wraps: lines are cut at the box edge instead.
  pango_layout_set_width(layout_, unbounded || style_.lineBreak == LineBreak::Clip ? -1 : toPango(w));
  // With an ellipsis, a line limit (negative height) or the box height picks the last line.
  if (truncates(style_.lineBreak) && style_.maxLines > 0) pango_layout_set_height(layout_, -style_.maxLines);
  else if (truncates(style_.lineBreak) && h > 0) pango_layout_set_height(layout_, toPango(h));
  else pango_layout_set_height(layout_, -1);
  // The cache key is recorded only after all settings are applied.
  dirty_ = false;
  layoutWidth_ = w;
  layoutHeight_ = h;
  return layout_;
}

namespace {
// Height of the first `lines` lines (all when 0), in points.
double heightOfLines(PangoLayout* layout, int lines) {
  // Without a line limit, or with one at least as large as the line count, this is the whole
  // logical height. Otherwise it is the bottom of the last counted line minus the layout top, so 2
  // of 5 lines ends at the second line's lower y.
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  const int count = pango_layout_get_line_count(layout);
  if (lines <= 0 || lines >= count) return logical.height / double(PANGO_SCALE);
  PangoLayoutIter* iter = pango_layout_get_iter(layout);
  int bottom = 0;
  for (int i = 0; i < lines; ++i) {
    int y0, y1;
    pango_layout_iter_get_line_yrange(iter, &y0, &y1);
    bottom = y1;
    if (!pango_layout_iter_next_line(iter)) break;
  }
  pango_layout_iter_free(iter);
  return (bottom - logical.y) / double(PANGO_SCALE);
}

// Returns the widest logical extent among the first lines, or among all lines when lines is 0 or
// too large.
double widthOfLines(PangoLayout* layout, int lines) {
  const int count = pango_layout_get_line_count(layout);
  if (lines <= 0 || lines > count) lines = count;
  double width = 0;
  for (int i = 0; i < lines; ++i) {
    PangoRectangle logical;
    pango_layout_line_get_extents(pango_layout_get_line_readonly(layout, i), nullptr, &logical);
    width = std::max(width, logical.width / double(PANGO_SCALE));
  }
  return width;
}
}  // namespace

// The height is left unbounded here, so only maxLines limits what is measured. Width is capped at
// maxWidth except in Clip mode, where lines keep their full length.
Size TextLayout::measure(double maxWidth) const {
  PangoLayout* layout = layoutFor(maxWidth, -1);
  const int limit = style_.maxLines > 0 ? style_.maxLines : 0;
  double width = widthOfLines(layout, limit);
  if (std::isfinite(maxWidth) && maxWidth > 0 && style_.lineBreak != LineBreak::Clip) width = std::min(width, maxWidth);
  return {width, heightOfLines(layout, limit)};
}

// Pango's count is capped at maxLines when a limit is set.
int TextLayout::lineCount(double maxWidth) const {
  const int count = pango_layout_get_line_count(layoutFor(maxWidth, -1));
  return style_.maxLines > 0 ? std::min(count, style_.maxLines) : count;
}

// Empty text or an empty box draws nothing and never builds the layout.
void TextLayout::draw(cairo_t* cr, const Rect& box) const {
  if (text_.empty() || box.isEmpty()) return;
  PangoLayout* layout = layoutFor(box.width, box.height);
  // The save and restore keep the clip and the colour from leaking into the caller's drawing.
  cairo_save(cr);
  double clipHeight = box.height;
  // Without an ellipsis, lines past maxLines are still laid out; the clip hides them, so 3 lines
  // of 20 points with maxLines 2 clip at 40.
  if (style_.maxLines > 0 && !truncates(style_.lineBreak))
    clipHeight = std::min(clipHeight, heightOfLines(layout, style_.maxLines));
  cairo_rectangle(cr, box.x, box.y, box.width, clipHeight);
  cairo_clip(cr);
  const Color& c = style_.color;
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
  double x = box.x;
  // If the text is wider than the box, x moves left of box.x. A 140-point line centred in a
  // 100-point box starts 20 points early, and the clip cuts both ends.
  if (style_.lineBreak == LineBreak::Clip) {
    // Unwrapped lines are aligned within the box by hand.
    PangoRectangle logical;
    pango_layout_get_extents(layout, nullptr, &logical);
    const double textWidth = logical.width / double(PANGO_SCALE);
    if (style_.alignment == TextAlignment::Center) x += (box.width - textWidth) / 2;
    else if (style_.alignment == TextAlignment::Right) x += box.width - textWidth;
  }
  cairo_move_to(cr, x, box.y);
  pango_cairo_show_layout(cr, layout);
  cairo_restore(cr);
}

}  // namespace platform::view
