#include "viewer/frame_2d.h"

#include "bridges/rezazad2o_handler.h"
#include "engine/animation_manager.h"
#include "engine/vantrel_engine.h"
#include "services/media_player_manager.h"
#include "ui/creator_ui_store.h"

#include "c2d.h"

#include <cairo.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace vantrel {

namespace {

constexpr double kMaxSide = 16384;

// Straight RGBA rows (top first) into the image's native-endian ARGB, alpha forced to opaque.
void copyOpaque(const std::vector<uint8_t>& rgba, const platform::view::Image& image) {
  cairo_surface_t* surface = image.surface();
  cairo_surface_flush(surface);
  unsigned char* rows = cairo_image_surface_get_data(surface);
  const int stride = cairo_image_surface_get_stride(surface);
  const int width = image.width();
  const int height = image.height();
  const uint8_t* source = rgba.data();
  for (int y = 0; y < height; ++y) {
    auto* row = reinterpret_cast<uint32_t*>(rows + static_cast<size_t>(y) * static_cast<size_t>(stride));
    for (int x = 0; x < width; ++x, source += 4) {
      row[x] = 0xFF000000u | (uint32_t{source[0]} << 16) | (uint32_t{source[1]} << 8) | source[2];
    }
  }
  cairo_surface_mark_dirty(surface);
}

}  // namespace

Frame2D::Frame2D(VantrelEngine& engine) : engine_(engine) {
  // The bridge sets the renderer up when it is made; a view made first must not find it idle.
  c2dInitGL();
}

Frame2D::~Frame2D() { c2dDestroyTarget(target_); }

void Frame2D::setDrawableSize(double widthPx, double heightPx, double density) {
  if (!std::isfinite(widthPx) || !std::isfinite(heightPx) || !std::isfinite(density)) return;
  if (!(widthPx > 0) || !(heightPx > 0) || !(density > 0)) return;
  const auto width = static_cast<int32_t>(std::clamp(std::trunc(widthPx), 1.0, kMaxSide));
  const auto height = static_cast<int32_t>(std::clamp(std::trunc(heightPx), 1.0, kMaxSide));
  c2dSetViewport(width, height);
  c2dSetDensity(static_cast<float>(density));
  if (width != width_ || height != height_) {
    c2dDestroyTarget(target_);
    target_ = c2dCreateTarget(width, height);  // 0 without GL: frames then run without drawing
    width_ = width;
    height_ = height;
    pixels_.assign(static_cast<size_t>(width) * static_cast<size_t>(height) * 4, 0);
    image_ = platform::view::Image::create(width, height);
    copyOpaque(pixels_, image_);
  }
  engine_.creatorUI().setReadyToRender(true);
}

bool Frame2D::draw(double nowMs) {
  if (engine_.creatorUI().renderPaused() || width_ == 0) return false;
  double dt = 0;
  if (std::isfinite(nowMs)) {
    if (lastTime_ != 0) dt = std::clamp((nowMs - lastTime_) / 1000.0, 0.0, 0.05);
    lastTime_ = nowMs;
  }
  engine_.rezazad2oHandler().runUpdates(dt);
  engine_.animationManager().tick();
  engine_.mediaPlayerManager().updatePlayers();
  c2dRenderGL(target_, nowMs);
  if (target_ != 0 && c2dReadTarget(target_, pixels_.data(), static_cast<int64_t>(pixels_.size()))) {
    copyOpaque(pixels_, image_);
  }
  return true;
}

}  // namespace vantrel
