#pragma once
// Draws a ParsedSVG with Cairo: into any context, fitted into a rectangle, or into a new image.
// Keeps no state besides the picture; safe to use from any thread.

#include <cairo.h>

#include <memory>
#include <optional>
#include <utility>

#include "vectorine/svg_records.h"

namespace vectorine {

// A rendered picture: a Cairo ARGB32 surface (premultiplied) and its size in points.
class SVGImage {
 public:
  SVGImage(std::shared_ptr<cairo_surface_t> surface, SVGSize size)
      : surface_(std::move(surface)), size_(size) {}

  cairo_surface_t* surface() const { return surface_.get(); }
  SVGSize size() const { return size_; }
  int pixelWidth() const { return cairo_image_surface_get_width(surface_.get()); }
  int pixelHeight() const { return cairo_image_surface_get_height(surface_.get()); }

 private:
  std::shared_ptr<cairo_surface_t> surface_;
  SVGSize size_;
};

class SVGRenderer {
 public:
  explicit SVGRenderer(ParsedSVG svg) : svg_(std::move(svg)) {}

  const ParsedSVG& svg() const { return svg_; }

  // An image of `size` points backed by ceil(size × scale) pixels per side (a scale of 0 or
  // less means 2). None for an empty, non-finite or oversized pixel size, or when Cairo fails.
  std::optional<SVGImage> renderToImage(SVGSize size, double scale,
                                        std::optional<SVGColor> tint) const;

  // Draws the picture into the context, keeping its aspect, fitted into and centred in
  // `targetRect`. A tint paints every fill and stroke in that one colour.
  void draw(cairo_t* cr, SVGRect targetRect, std::optional<SVGColor> tint) const;

 private:
  ParsedSVG svg_;
};

}  // namespace vectorine
