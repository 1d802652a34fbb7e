#include "ui/nodes/picture_fit.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <limits>

namespace vantrel {

namespace pv = platform::view;

pv::Size fittedSize(pv::Size content, double width, double height) {
  const auto usable = [](double side) { return std::isfinite(side) && side > 0; };
  if (!usable(content.width) || !usable(content.height)) return {};
  const auto ratio = [](double available, double side) {
    if (std::isnan(available) || std::isinf(available)) return std::numeric_limits<double>::infinity();
    return std::max(available, 0.0) / side;
  };
  const double scale = std::min({ratio(width, content.width), ratio(height, content.height), 1.0});
  return {content.width * scale, content.height * scale};
}

void drawPicture(cairo_t* cr, const pv::Image& image, pv::Size size, pv::ContentsGravity gravity, pv::Size bounds) {
  if (image.isNull() || !(size.width > 0) || !(size.height > 0)) return;
  const pv::Rect target = pv::contentsRect(gravity, size, pv::Rect(0, 0, bounds.width, bounds.height));
  if (target.isEmpty() || !std::isfinite(target.width) || !std::isfinite(target.height)) return;
  cairo_save(cr);
  cairo_rectangle(cr, 0, 0, bounds.width, bounds.height);
  cairo_clip(cr);
  cairo_translate(cr, target.x, target.y);
  cairo_scale(cr, target.width / image.width(), target.height / image.height());
  cairo_set_source_surface(cr, image.surface(), 0, 0);
  cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_GOOD);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_rectangle(cr, 0, 0, image.width(), image.height());
  cairo_fill(cr);
  cairo_restore(cr);
}

}  // namespace vantrel
