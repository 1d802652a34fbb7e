/*
 * Draws a parsed picture with Cairo. draw fits the picture into a rectangle with its aspect kept,
 * clips to the picture's box, and fills and then strokes each shape, rebuilding its path for each
 * because Cairo consumes a path when painting. renderToImage makes an ARGB image surface at a
 * scale, runs draw on it and wraps the surface in an SVGImage. An optional tint replaces every
 * paint with one color.
 */
#include "vectorine/svg_renderer.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "svg_gradient_pattern.h"
#include "vectorine/svg_path_builder.h"

namespace vectorine {
namespace {

// Caps on the bitmap renderToImage creates: 16384 pixels per side and 64 × 1024 × 1024 pixels in
// all.
constexpr double kMaxPixelSide = 16384;
constexpr double kMaxPixelArea = 64.0 * 1024 * 1024;

void setColor(cairo_t* cr, const SVGColor& c) {
  cairo_set_source_rgba(cr, c.red, c.green, c.blue, c.alpha);
}

cairo_fill_rule_t cairoFillRule(SVGFillRule rule) {
  return rule == SVGFillRule::evenOdd ? CAIRO_FILL_RULE_EVEN_ODD : CAIRO_FILL_RULE_WINDING;
}

cairo_line_cap_t cairoLineCap(SVGLineCap cap) {
  switch (cap) {
    case SVGLineCap::round: return CAIRO_LINE_CAP_ROUND;
    case SVGLineCap::square: return CAIRO_LINE_CAP_SQUARE;
    case SVGLineCap::butt: break;
  }
  return CAIRO_LINE_CAP_BUTT;
}

cairo_line_join_t cairoLineJoin(SVGLineJoin join) {
  switch (join) {
    case SVGLineJoin::round: return CAIRO_LINE_JOIN_ROUND;
    case SVGLineJoin::bevel: return CAIRO_LINE_JOIN_BEVEL;
    case SVGLineJoin::miter: break;
  }
  return CAIRO_LINE_JOIN_MITER;
}

// Cairo puts a context into an error state for negative or all-zero dashes.
bool usableDash(const SVGDash& dash) {
  // Empty patterns and non-finite offsets are treated as no dash.
  if (dash.pattern.empty() || !std::isfinite(dash.offset)) return false;
  double total = 0;
  for (float length : dash.pattern) {
    if (!std::isfinite(length) || length < 0) return false;
    total += length;
  }
  // Example: {0, 0} sums to zero and is refused; {4, 0} is drawn.
  return total > 0;
}

void fillShape(cairo_t* cr, const SVGShape& shape, const std::optional<SVGColor>& tint) {
  if (isNone(shape.fill)) return;
  CairoPattern pattern;
  // A tint wins over every kind of fill, gradients included.
  if (tint) {
    setColor(cr, *tint);
  } else if (const auto* color = std::get_if<SVGColor>(&shape.fill)) {
    setColor(cr, *color);
  } else if (const auto* linear = std::get_if<SVGLinearGradient>(&shape.fill)) {
    pattern = makeGradientPattern(*linear);
    if (!pattern) return;  // an unusable gradient leaves the shape unfilled
  } else if (const auto* radial = std::get_if<SVGRadialGradient>(&shape.fill)) {
    pattern = makeGradientPattern(*radial);
    if (!pattern) return;
  }
  // save and restore confine the source and fill rule to this one fill.
  cairo_save(cr);
  if (pattern) cairo_set_source(cr, pattern.get());
  // The path draw built to test for emptiness is cleared and built again here.
  cairo_new_path(cr);
  SVGPathBuilder::buildPath(cr, shape);
  cairo_set_fill_rule(cr, cairoFillRule(shape.fillRule));
  cairo_fill(cr);
  cairo_restore(cr);
}

void strokeShape(cairo_t* cr, const SVGShape& shape, const std::optional<SVGColor>& tint) {
  // !(width > 0) also rejects a NaN width.
  if (isNone(shape.stroke) || !(shape.strokeWidth > 0) || !std::isfinite(shape.strokeWidth)) return;
  const auto* color = std::get_if<SVGColor>(&shape.stroke);
  if (!tint && !color) return;  // a gradient stroke is drawn only with a tint
  cairo_save(cr);
  setColor(cr, tint ? *tint : *color);
  cairo_set_line_width(cr, shape.strokeWidth);
  cairo_set_line_cap(cr, cairoLineCap(shape.lineCap));
  cairo_set_line_join(cr, cairoLineJoin(shape.lineJoin));
  if (std::isfinite(shape.miterLimit)) cairo_set_miter_limit(cr, shape.miterLimit);
  if (shape.dash && usableDash(*shape.dash)) {
    // Cairo takes doubles, so the float pattern is copied first.
    std::vector<double> lengths(shape.dash->pattern.begin(), shape.dash->pattern.end());
    cairo_set_dash(cr, lengths.data(), static_cast<int>(lengths.size()), shape.dash->offset);
  }
  cairo_new_path(cr);
  SVGPathBuilder::buildPath(cr, shape);
  cairo_stroke(cr);
  cairo_restore(cr);
}

}  // namespace

void SVGRenderer::draw(cairo_t* cr, SVGRect rect, std::optional<SVGColor> tint) const {
  const double width = svg_.size.width, height = svg_.size.height;
  if (!cr || !(width > 0) || !(height > 0) || !std::isfinite(width) || !std::isfinite(height))
    return;
  if (!std::isfinite(rect.x) || !std::isfinite(rect.y) || !std::isfinite(rect.width) ||
      !std::isfinite(rect.height))
    return;
  // Example: a 100×50 picture in a 200×200 rect gives s = 2, and the offsets centre it at x = 0, y
  // = (200 − 100) × 0.5 = 50.
  const double s = std::min(rect.width / width, rect.height / height);
  if (!(s > 0) || !std::isfinite(s)) return;
  cairo_save(cr);
  cairo_translate(cr, rect.x + (rect.width - width * s) * 0.5,
                  rect.y + (rect.height - height * s) * 0.5);
  cairo_scale(cr, s, s);
  // What lies outside the picture's own box stays hidden, as SVG's root viewport clips it.
  cairo_new_path(cr);
  // In picture units, since the transform above is already in place.
  cairo_rectangle(cr, 0, 0, width, height);
  cairo_clip(cr);
  for (const SVGShape& shape : svg_.shapes) {
    cairo_new_path(cr);
    // Built only to learn whether the shape has anything to draw; fill and stroke build it again.
    if (!SVGPathBuilder::buildPath(cr, shape)) continue;  // an empty shape draws nothing
    fillShape(cr, shape, tint);
    strokeShape(cr, shape, tint);
  }
  // Leaves no path on the caller's context; restore puts back its transform and clip.
  cairo_new_path(cr);
  cairo_restore(cr);
}

std::optional<SVGImage> SVGRenderer::renderToImage(SVGSize size, double scale,
                                                   std::optional<SVGColor> tint) const {
  // A non-positive or NaN scale falls back to 2.
  if (!(scale > 0)) scale = 2;
  // Partial pixels round up: 10.2 points at scale 2 is 20.4, so 21 pixels.
  const double pixelWidth = std::ceil(size.width * scale);
  const double pixelHeight = std::ceil(size.height * scale);
  if (!std::isfinite(pixelWidth) || !std::isfinite(pixelHeight) || !(pixelWidth > 0) ||
      !(pixelHeight > 0))
    return std::nullopt;
  // Example: 10000 × 10000 is under the side cap, but its 1e8 pixels exceed the area cap of
  // 67108864, so it is refused.
  if (pixelWidth > kMaxPixelSide || pixelHeight > kMaxPixelSide ||
      pixelWidth * pixelHeight > kMaxPixelArea)
    return std::nullopt;
  // cairo_surface_destroy is the deleter, so the surface is released when its last shared owner
  // goes.
  std::shared_ptr<cairo_surface_t> surface(
      cairo_image_surface_create(CAIRO_FORMAT_ARGB32, static_cast<int>(pixelWidth),
                                 static_cast<int>(pixelHeight)),
      cairo_surface_destroy);
  if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) return std::nullopt;
  cairo_t* cr = cairo_create(surface.get());
  // draw then works in points: size is passed as the rectangle, and this scale turns it into
  // pixels.
  cairo_scale(cr, scale, scale);
  draw(cr, {0, 0, size.width, size.height}, tint);
  // Read before the context is destroyed; any Cairo error during drawing turns into nullopt.
  const cairo_status_t status = cairo_status(cr);
  cairo_destroy(cr);
  // Flushing finishes pending drawing before the pixels are handed out.
  cairo_surface_flush(surface.get());
  if (status != CAIRO_STATUS_SUCCESS || cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS)
    return std::nullopt;
  return SVGImage(std::move(surface), size);
}

}  // namespace vectorine
