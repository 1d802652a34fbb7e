#include "canvas/text_renderer.h"

#include "path_keeper.h"

#include <glib.h>
#include <pango/pangocairo.h>

namespace vantrel::canvas {
namespace {

PangoContext* makeContext() {
  PangoContext* context = pango_font_map_create_context(pango_cairo_font_map_get_default());
  // Unhinted metrics: a text measures the same whatever the surface's scale.
  cairo_font_options_t* options = cairo_font_options_create();
  cairo_font_options_set_hint_metrics(options, CAIRO_HINT_METRICS_OFF);
  cairo_font_options_set_hint_style(options, CAIRO_HINT_STYLE_NONE);
  pango_cairo_context_set_font_options(context, options);
  cairo_font_options_destroy(options);
  return context;
}

// Pango takes valid UTF-8 only.
void setText(PangoLayout* layout, const std::string& text) {
  if (g_utf8_validate(text.data(), static_cast<gssize>(text.size()), nullptr)) {
    pango_layout_set_text(layout, text.data(), static_cast<int>(text.size()));
    return;
  }
  gchar* valid = g_utf8_make_valid(text.data(), static_cast<gssize>(text.size()));
  pango_layout_set_text(layout, valid, -1);
  g_free(valid);
}

double logicalWidth(PangoLayout* layout) {
  PangoRectangle logical;
  pango_layout_get_extents(layout, nullptr, &logical);
  return static_cast<double>(logical.width) / PANGO_SCALE;
}

}  // namespace

TextRenderer::TextRenderer()
    : measureContext_(makeContext()),
      measureLayout_(pango_layout_new(measureContext_)),
      drawContext_(makeContext()),
      drawLayout_(pango_layout_new(drawContext_)) {}

TextRenderer::~TextRenderer() {
  g_object_unref(drawLayout_);
  g_object_unref(drawContext_);
  g_object_unref(measureLayout_);
  g_object_unref(measureContext_);
}

FontMetrics TextRenderer::metrics(const PangoFontDescription* font) {
  FontMetrics out;
  PangoFontMetrics* metrics = pango_context_get_metrics(measureContext_, font, nullptr);
  if (metrics == nullptr) return out;
  out.ascent = static_cast<double>(pango_font_metrics_get_ascent(metrics)) / PANGO_SCALE;
  out.descent = -static_cast<double>(pango_font_metrics_get_descent(metrics)) / PANGO_SCALE;
  pango_font_metrics_unref(metrics);
  return out;
}

double TextRenderer::width(const std::string& text, const PangoFontDescription* font) {
  if (text.empty()) return 0;
  pango_layout_set_font_description(measureLayout_, font);
  setText(measureLayout_, text);
  return logicalWidth(measureLayout_);
}

double TextRenderer::layoutFor(cairo_t* cr, const std::string& text, const PangoFontDescription* font) {
  pango_cairo_update_layout(cr, drawLayout_);
  pango_layout_set_font_description(drawLayout_, font);
  setText(drawLayout_, text);
  return logicalWidth(drawLayout_);
}

TextRenderer::Origin TextRenderer::origin(const TextPlacement& at, double width, const FontMetrics& metrics) {
  Origin origin{at.x, at.y};
  if (at.align == 1) {
    origin.left = at.x - width / 2;
  } else if (at.align == 2 || at.align == 4) {
    origin.left = at.x - width;
  }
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

void TextRenderer::fill(cairo_t* cr, const std::string& text, const ResolvedFont& font, const TextPlacement& at,
                        const Rgba& color) {
  if (text.empty()) return;
  const double textWidth = layoutFor(cr, text, font.description.get());
  const Origin o = origin(at, textWidth, font.metrics);
  PathKeeper keep(cr);
  cairo_save(cr);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  // The layout's first baseline on the placed baseline (its top then lies one ascent above).
  cairo_move_to(cr, o.left, o.baselineY - static_cast<double>(pango_layout_get_baseline(drawLayout_)) / PANGO_SCALE);
  pango_cairo_show_layout(cr, drawLayout_);
  cairo_restore(cr);
}

void TextRenderer::stroke(cairo_t* cr, const std::string& text, const ResolvedFont& font, const TextPlacement& at,
                          const Rgba& color) {
  if (text.empty()) return;
  const double textWidth = layoutFor(cr, text, font.description.get());
  const Origin o = origin(at, textWidth, font.metrics);
  PathKeeper keep(cr);
  cairo_save(cr);
  cairo_move_to(cr, o.left, o.baselineY - static_cast<double>(pango_layout_get_baseline(drawLayout_)) / PANGO_SCALE);
  pango_cairo_layout_path(cr, drawLayout_);
  cairo_set_source_rgba(cr, color.r, color.g, color.b, color.a);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace vantrel::canvas
