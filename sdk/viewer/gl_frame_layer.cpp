/*
 * Puts GL frames on screen: showGLFrame makes an image a layer's resized contents, and
 * copyOpaqueFrame fills that image from RGBA bytes read back from the renderer.
 */
#include "viewer/gl_frame_layer.h"

#include <cairo.h>

namespace vantrel {

void showGLFrame(platform::view::Layer& layer, const platform::view::Image& frame) {
  if (layer.contentsGravity() != platform::view::ContentsGravity::Resize) {
    layer.setContentsGravity(platform::view::ContentsGravity::Resize);
  }
  // Comparing surfaces tells a new image from the same one redrawn in place, which only needs
  // repainting.
  if (layer.contents().surface() != frame.surface()) {
    layer.setContents(frame);
  } else {
    layer.setNeedsDisplay();
  }
}

}  // namespace vantrel

namespace vantrel {

void copyOpaqueFrame(std::span<const std::uint8_t> rgba, const platform::view::Image& image) {
  cairo_surface_t* surface = image.surface();
  if (surface == nullptr) return;
  const int width = image.width();
  const int height = image.height();
  if (rgba.size() < static_cast<size_t>(width) * static_cast<size_t>(height) * 4) return;
  // The flush before writing and the mark_dirty after keep cairo in step with the direct memory
  // writes.
  cairo_surface_flush(surface);
  unsigned char* rows = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const std::uint8_t* source = rgba.data();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<std::uint32_t*>(rows + static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int x = 0; x < width; ++x, source += 4) {
      // Each pixel becomes alpha 0xFF with red, green and blue in the lower three bytes, so bytes
      // 10,20,30 give 0xFF0A141E.
      row[x] = 0xFF000000u | (std::uint32_t{source[0]} << 16) | (std::uint32_t{source[1]} << 8) | source[2];
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace vantrel
