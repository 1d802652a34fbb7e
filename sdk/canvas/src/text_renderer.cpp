/*
 * Lays out and draws text with Pango over Cairo, using one context and layout for measuring and
 * another for drawing. resolve() turns a font description into ascent and descent and, for sizes
 * above kMaxGlyphPixels, a smaller measuring font plus a magnify factor. width() and origin() use
 * these to place text by alignment and baseline code. draw() fills text that stays small on the
 * device straight through the caller's context. Strokes and larger text are built as outlines at a
 * bounded size on a separate context, then scaled into place.
 */
#include "canvas/text_renderer.h"

#include "path_keeper.h"

#include <glib.h>
#include <pango/pangocairo.h>

#include <algorithm>
#include <cmath>

namespace vantrel::canvas {
namespace {

PangoContext* makeContext() {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // Unhinted metrics and outlines: a text measures the same whatever the surface's scale, and
  // scales linearly with its size.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  // Glyph positions stay fractional too, so measured widths are not snapped to whole units.
  pango_context_set_round_glyph_positions(context, FALSE);
  return context;
}

// Pango takes valid UTF-8 only.
void setText(PangoLayout* layout, const std::string& text) {
  // Valid text goes in with its explicit byte length.
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return;
  }
  // Invalid sequences are replaced to give a valid copy. Pango copies the text it is given, so the
  // buffer can be freed right after.
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  pango_layout_set_text(layout, valid, -1);
  g_free(valid);
}

double logicalWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  // Extents come in Pango units, so dividing by PANGO_SCALE gives user-space units.
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

double sizeOf(const PangoFontDescription* font) {
  return static_cast<double>(pango_font_description_get_size(font)) / PANGO_SCALE;
}

FontDescriptionPtr resized(const PangoFontDescription* font, double size) {
  PangoFontDescription* copy = pango_font_description_copy(font);
  // The copy keeps every other attribute of the font and gets an absolute size in Pango units.
  pango_font_description_set_absolute_size(copy, size * PANGO_SCALE);
  return adoptDescription(copy);
}

// How many device pixels one point of the context's user space may span at most.
double largestScale(cairo_t* cr) {
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  // Takes the longer of the matrix's two column vectors: a transform scaling x by 2 and y by 3
  // gives 3.
  return std::max(std::hypot(m.xx, m.yx), std::hypot(m.xy, m.yy));
}

// A context of its own over the same bitmap, with the settings text uses: should the font
// engine fail on it, only this context stops working.
cairo_t* textContext(cairo_t* cr) {
  // Only the transform and the stroke settings are carried over. The caller destroys the returned
  // context.
  cairo_t* own = cairo_create(cairo_get_target(cr));
  cairo_matrix_t m;
  cairo_get_matrix(cr, &m);
  cairo_set_matrix(own, &m);
  cairo_set_line_width(own, cairo_get_line_width(cr));
  cairo_set_line_join(own, cairo_get_line_join(cr));
  cairo_set_line_cap(own, cairo_get_line_cap(cr));
  cairo_set_miter_limit(own, cairo_get_miter_limit(cr));
  return own;
}

}  // namespace

// The fonts and text set for measuring and for drawing go into different layouts.
TextRenderer::TextRenderer()
    : measureContext_(makeContext()),
      measureLayout_(pango_layout_new(measureContext_)),
      drawContext_(makeContext()),
      drawLayout_(pango_layout_new(drawContext_)) {}

TextRenderer::~TextRenderer() {
  // Each layout is released before the context it was made from.
  g_object_unref(drawLayout_);
  g_object_unref(drawContext_);
  g_object_unref(measureLayout_);
  g_object_unref(measureContext_);
}

ResolvedFont TextRenderer::resolve(FontDescriptionPtr font) {
  ResolvedFont out;
  const double size = sizeOf(font.get());
  // Fonts above the cap are measured at the cap and the results are multiplied back. A size three
  // times kMaxGlyphPixels is measured at kMaxGlyphPixels with magnify 3.
  out.magnify = size > kMaxGlyphPixels ? size / kMaxGlyphPixels : 1;
  out.measured = out.magnify > 1 ? resized(font.get(), size / out.magnify) : font;
  out.description = std::move(font);
  // When Pango returns no metrics, ascent and descent keep their initial values.
  PangoFontMetrics* metrics = pango_context_get_metrics(measureContext_, out.measured.get(), nullptr);
  if (metrics != nullptr) {
    out.metrics.ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE * out.magnify;
    // Descent is negated, so it lies below the baseline as a negative offset. A Pango descent of 3
    // becomes -3.
    out.metrics.descent = -static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE * out.magnify;
    pango_font_metrics_unref(metrics);
  }
  return out;
}

double TextRenderer::width(const std::string& text, const ResolvedFont& font) {
  if (text.empty()) return 0;
  pango_layout_set_font_description(measureLayout_, font.measured.get());
  setText(measureLayout_, text);
  return logicalWidth(measureLayout_) * font.magnify;
}

TextRenderer::Origin TextRenderer::origin(const TextPlacement& at, double width, const FontMetrics& metrics) {
  Origin origin{at.x, at.y};
  // Align 1 centres the text on x, and 2 or 4 put its right edge at x; any other value keeps x as
  // the left edge. For example, width 40 at x 100 with align 1 gives left 80.
  if (at.align == 1) {
    origin.left = at.x - width / 2;
  } else if (at.align == 2 || at.align == 4) {
    origin.left = at.x - width;
  }
  // With ascent 10 and descent -3: code 1 puts the baseline 10 below y, so y is the top; code 2
  // puts it 3.5 below y; codes 3 and 5 put it 3 above y; code 4 puts it 8 below y. Other codes use
  // y as the baseline.
  switch (at.baseline) {
    case 1: origin.baselineY = at.y + metrics.ascent; break;
    case 2: origin.baselineY = at.y + (metrics.ascent + metrics.descent) / 2; break;
    case 3:
    case 5: origin.baselineY = at.y + metrics.descent; break;
    case 4: origin.baselineY = at.y + 0.8 * metrics.ascent; break;
    default: break;
  }
  return origin;
}

void TextRenderer::draw(cairo_t* cr, const std::string& text, const ResolvedFont& font, const TextPlacement& at,
                        const Rgba& color, Paint paint) {
  if (text.empty()) return;
  const double size = sizeOf(font.description.get());
  // Only fills whose device glyph size stays within kMaxGlyphPixels take this path. Strokes and
  // larger text go through outlines.
  if (paint == Paint::fill && size * largestScale(cr) <= kMaxGlyphPixels) {
    // The common case, drawn straight into the replay's context from one layout.
    PathKeeper keep(cr);
    cairo_save(cr);
    // The layout is matched to the context's current transform before its font and text are set,
    // so the measured width below fits this context.
    pango_cairo_update_layout(cr, drawLayout_);
    pango_layout_set_font_description(drawLayout_, font.description.get());
    setText(drawLayout_, text);
    const Origin o = origin(at, logicalWidth(drawLayout_), font.metrics);
    cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
    // The layout is drawn from its top-left corner, so it starts one layout baseline above the
    // wanted baseline.
    cairo_move_to(cr, o.left, o.baselineY - static_cast<double>(pango_layout_get_baseline(drawLayout_)) / PANGO_SCALE);
    pango_cairo_show_layout(cr, drawLayout_);
    cairo_restore(cr);
    return;
  }
  // Placement uses width(), which multiplies the measured width back up, because the layout below
  // may carry the reduced font.
  const Origin o = origin(at, width(text, font), font.metrics);
  cairo_t* own = textContext(cr);
  // The translation comes before the matrix is saved, so `placed` already includes the text
  // origin.
  cairo_translate(own, o.left, o.baselineY);
  cairo_set_source_rgba(own, color.r, color.g, color.b, color.a);
  // Outlines instead: made without any transform at a size the font engine takes, then placed
  // through the transform (scaled up as needed), so that glyphs of any device size can be drawn.
  cairo_matrix_t placed;
  cairo_get_matrix(own, &placed);
  const double magnify = size > kMaxGlyphPixels ? size / kMaxGlyphPixels : 1;
  FontDescriptionPtr layoutFont = magnify > 1 ? resized(font.description.get(), size / magnify) : font.description;
  // Outlines are laid out under the identity transform at no more than kMaxGlyphPixels.
  cairo_identity_matrix(own);
  pango_cairo_update_layout(own, drawLayout_);
  pango_layout_set_font_description(drawLayout_, layoutFont.get());
  setText(drawLayout_, text);
  cairo_move_to(own, 0, -static_cast<double>(pango_layout_get_baseline(drawLayout_)) / PANGO_SCALE);
  pango_cairo_layout_path(own, drawLayout_);
  // The outlines are copied and cleared. Appending them under the placed transform times magnify
  // maps them into device space at full size and position.
  cairo_path_t* outlines = cairo_copy_path(own);
  cairo_new_path(own);
  cairo_set_matrix(own, &placed);
  cairo_scale(own, magnify, magnify);
  // If copying the outlines or the context failed, nothing is painted, but both are still released
  // below.
  if (outlines->status == CAIRO_STATUS_SUCCESS && cairo_status(own) == CAIRO_STATUS_SUCCESS) {
    cairo_append_path(own, outlines);
    // Stroked in the surface's own user space, so the line width is the script's.
    cairo_get_matrix(cr, &placed);
    cairo_set_matrix(own, &placed);
    if (paint == Paint::fill) {
      cairo_fill(own);
    } else {
      cairo_stroke(own);
    }
  }
  cairo_path_destroy(outlines);
  cairo_destroy(own);
}

void TextRenderer::fill(cairo_t* cr, const std::string& text, const ResolvedFont& font, const TextPlacement& at,
                        const Rgba& color) {
  draw(cr, text, font, at, color, Paint::fill);
}

void TextRenderer::stroke(cairo_t* cr, const std::string& text, const ResolvedFont& font, const TextPlacement& at,
                          const Rgba& color) {
  draw(cr, text, font, at, color, Paint::stroke);
}

}  // namespace vantrel::canvas
