/*
 * Works out the size a picture measures at in the space the layout offers, and passes picture
 * drawing to the view library's contents-image drawing.
 */
#include "ui/nodes/picture_fit.h"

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
    // A negative available side counts as 0, so the picture scales to nothing on that axis.
    return std::max(available, 0.0) / side;
  };
  // Capping at 1.0 keeps content from growing: 200 x 100 content offered 50 x NaN gives min(0.25,
  // infinity, 1) = 0.25, so 50 x 25.
  const double scale = std::min({ratio(width, content.width), ratio(height, content.height), 1.0});
  return {content.width * scale, content.height * scale};
}

void drawPicture(cairo_t* cr, const pv::Image& image, pv::Size size, pv::ContentsGravity gravity, pv::Size bounds) {
  pv::drawContentsImage(cr, image, size, gravity, bounds);
}

}  // namespace vantrel
