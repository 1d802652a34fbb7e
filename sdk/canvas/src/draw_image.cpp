#include "draw_image.h"

#include "matrix_check.h"
#include "path_keeper.h"

#include <algorithm>
#include <cmath>

namespace vantrel::canvas {
namespace {

bool finite(const ImageRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

ImageRect standardized(ImageRect r) {
  if (r.w < 0) {
    r.x += r.w;
    r.w = -r.w;
  }
  if (r.h < 0) {
    r.y += r.h;
    r.h = -r.h;
  }
  return r;
}

// The crop as its own bitmap, so that scaling never samples pixels beside it.
BitmapPtr cropOf(cairo_surface_t* bitmap, int x, int y, int w, int h) {
  if (x == 0 && y == 0 && w == cairo_image_surface_get_width(bitmap) &&
      h == cairo_image_surface_get_height(bitmap)) {
    return BitmapPtr(cairo_surface_reference(bitmap), cairo_surface_destroy);
  }
  BitmapPtr crop = makeBitmap(w, h);
  if (!crop) return nullptr;
  cairo_t* copy = cairo_create(crop.get());
  cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
  cairo_set_source_surface(copy, bitmap, -x, -y);
  cairo_paint(copy);
  cairo_destroy(copy);
  return crop;
}

}  // namespace

void drawImageCrop(cairo_t* cr, const CanvasImage& image, ImageRect crop, ImageRect target, double alpha) {
  if (!finite(crop) || !finite(target)) return;
  crop = standardized(crop);
  target = standardized(target);
  if (crop.w == 0 || crop.h == 0 || target.w == 0 || target.h == 0) return;
  const double left = std::max(std::floor(crop.x), 0.0);
  const double top = std::max(std::floor(crop.y), 0.0);
  const double right = std::min(std::ceil(crop.x + crop.w), static_cast<double>(image.pixelWidth()));
  const double bottom = std::min(std::ceil(crop.y + crop.h), static_cast<double>(image.pixelHeight()));
  if (!(right > left) || !(bottom > top)) return;
  const int cropX = static_cast<int>(left);
  const int cropY = static_cast<int>(top);
  const int cropW = static_cast<int>(right - left);
  const int cropH = static_cast<int>(bottom - top);

  cairo_matrix_t placed;
  cairo_get_matrix(cr, &placed);
  cairo_matrix_translate(&placed, target.x, target.y);
  cairo_matrix_scale(&placed, target.w / cropW, target.h / cropH);
  if (!usableMatrix(placed)) return;

  BitmapPtr source = cropOf(image.bitmap.get(), cropX, cropY, cropW, cropH);
  if (!source) return;
  PathKeeper keep(cr);
  cairo_save(cr);
  cairo_rectangle(cr, target.x, target.y, target.w, target.h);
  cairo_clip(cr);
  cairo_set_matrix(cr, &placed);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace vantrel::canvas
