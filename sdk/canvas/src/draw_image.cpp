/*
 * Draws a rectangle of a source image, measured in the image's pixels, scaled into a target
 * rectangle on a Cairo context. drawImageCrop drops non-finite, empty or off-surface rectangles
 * and turns negative sizes around. It widens the crop to whole pixels cut to the image and copies
 * that region into its own bitmap. It then paints the copy through a matrix that maps crop pixels
 * onto the target, clipped to the target. PathKeeper keeps the caller's path, and
 * cairo_save/restore brings back the matrix, clip and source.
 */
#include "draw_image.h"

#include "matrix_check.h"
#include "path_keeper.h"

#include <algorithm>
#include <cmath>

namespace vantrel::canvas {
namespace {

// Any NaN or infinity in either rectangle makes the whole draw a no-op.
bool finite(const ImageRect& r) {
  return std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.w) && std::isfinite(r.h);
}

// Moves the origin to the lesser edge: x=10, w=-4 becomes x=6, w=4.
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
  // A crop covering the whole bitmap shares the surface through a new reference instead of copying
  // it.
  if (x == 0 && y == 0 && w == cairo_image_surface_get_width(bitmap) &&
      h == cairo_image_surface_get_height(bitmap)) {
    return BitmapPtr(cairo_surface_reference(bitmap), cairo_surface_destroy);
  }
  BitmapPtr crop = makeBitmap(w, h);
  if (!crop) return nullptr;
  cairo_t* copy = cairo_create(crop.get());
  // SOURCE copies pixels, alpha included, instead of blending them over the new bitmap.
  cairo_set_operator(copy, CAIRO_OPERATOR_SOURCE);
  // The offset puts image pixel (x, y) at the crop's origin.
  cairo_set_source_surface(copy, bitmap, -x, -y);
  cairo_paint(copy);
  cairo_destroy(copy);
  return crop;
}

// Whether the target rectangle lands on the bitmap at all, with a visible size and inside the
// range of Cairo's fixed-point device coordinates. Cairo fails with "out of memory" on some
// targets far off the surface or vanishingly thin.
bool landsOnSurface(cairo_t* cr, const ImageRect& target) {
  constexpr double kMaxDevice = 8e6;
  cairo_surface_t* bitmap = cairo_get_target(cr);
  const double width = cairo_image_surface_get_width(bitmap);
  const double height = cairo_image_surface_get_height(bitmap);
  // The bounding box takes all four corners because a rotation can move any of them to an extreme.
  double left = INFINITY, top = INFINITY, right = -INFINITY, bottom = -INFINITY;
  const double corners[4][2] = {{target.x, target.y}, {target.x + target.w, target.y},
                                {target.x, target.y + target.h}, {target.x + target.w, target.y + target.h}};
  for (const auto& corner : corners) {
    double x = corner[0];
    double y = corner[1];
    cairo_user_to_device(cr, &x, &y);
    // Written negated so that a NaN coordinate is also rejected.
    if (!(std::fabs(x) <= kMaxDevice) || !(std::fabs(y) <= kMaxDevice)) return false;
    left = std::min(left, x);
    right = std::max(right, x);
    top = std::min(top, y);
    bottom = std::max(bottom, y);
  }
  // Sides thinner than a thousandth of a pixel show nothing, and Cairo cannot sample for them.
  double wx = target.w, wy = 0, hx = 0, hy = target.h;
  // Lengths of the target's two sides in device space; a width of 1e-4 points at scale 2 is 2e-4
  // pixels and is rejected.
  cairo_user_to_device_distance(cr, &wx, &wy);
  cairo_user_to_device_distance(cr, &hx, &hy);
  if (!(std::hypot(wx, wy) >= 1e-3) || !(std::hypot(hx, hy) >= 1e-3)) return false;
  // The device box must reach past the surface's top-left corner and start before its right and
  // bottom edges.
  return right > 0 && bottom > 0 && left < width && top < height;
}

}  // namespace

void drawImageCrop(cairo_t* cr, const CanvasImage& image, ImageRect crop, ImageRect target, double alpha) {
  if (!finite(crop) || !finite(target)) return;
  crop = standardized(crop);
  target = standardized(target);
  if (crop.w == 0 || crop.h == 0 || target.w == 0 || target.h == 0) return;
  if (!landsOnSurface(cr, target)) return;
  // Widens outward to whole pixels and cuts to the image. For crop x=1.5, w=2 on an image 3 pixels
  // wide: left=1, right=min(ceil(3.5), 3)=3, so cropW=2.
  const double left = std::max(std::floor(crop.x), 0.0);
  const double top = std::max(std::floor(crop.y), 0.0);
  const double right = std::min(std::ceil(crop.x + crop.w), static_cast<double>(image.pixelWidth()));
  const double bottom = std::min(std::ceil(crop.y + crop.h), static_cast<double>(image.pixelHeight()));
  // A crop lying wholly outside the image leaves right <= left and draws nothing.
  if (!(right > left) || !(bottom > top)) return;
  const int cropX = static_cast<int>(left);
  const int cropY = static_cast<int>(top);
  const int cropW = static_cast<int>(right - left);
  const int cropH = static_cast<int>(bottom - top);

  cairo_matrix_t placed;
  cairo_get_matrix(cr, &placed);
  cairo_matrix_translate(&placed, target.x, target.y);
  // Scales so that the cropW pixels of the widened crop span target.w.
  cairo_matrix_scale(&placed, target.w / cropW, target.h / cropH);
  // Checked before cairo_set_matrix, which would otherwise put cr into its error state.
  if (!usableMatrix(placed)) return;

  BitmapPtr source = cropOf(image.bitmap.get(), cropX, cropY, cropW, cropH);
  if (!source) return;
  PathKeeper keep(cr);
  cairo_save(cr);
  cairo_rectangle(cr, target.x, target.y, target.w, target.h);
  // The clip keeps the padded edges below from spilling outside the target.
  cairo_clip(cr);
  cairo_set_matrix(cr, &placed);
  cairo_set_source_surface(cr, source.get(), 0, 0);
  // PAD repeats edge pixels rather than sampling transparency, so filtering does not fade the
  // target's border.
  cairo_pattern_set_extend(cairo_get_source(cr), CAIRO_EXTEND_PAD);
  cairo_paint_with_alpha(cr, alpha);
  cairo_restore(cr);
}

}  // namespace vantrel::canvas
