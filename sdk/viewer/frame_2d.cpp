#include "viewer/frame_2d.h"
#include "viewer/gl_frame_layer.h"

#include "bridges/rezazad2o_handler.h"
#include "engine/animation_manager.h"
#include "runtime/vantrel_engine.h"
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
    copyOpaqueFrame(pixels_, image_);
  }
  engine_.creatorUI().setReadyToRender(true);
}

bool Frame2D::draw(double nowMs, bool tickClock, Render render) {
  if (engine_.creatorUI().renderPaused() || width_ == 0 || engine_.framesStopped()) return false;
  double dt = 0;
  if (std::isfinite(nowMs)) {
    if (lastTime_ != 0) dt = std::clamp((nowMs - lastTime_) / 1000.0, 0.0, 0.05);
    lastTime_ = nowMs;
  }
  engine_.rezazad2oHandler().runUpdates(dt);
  // A quit() from the update callbacks or the clock's loops leaves the world: nothing of it is
  // stepped or drawn after that.
  if (engine_.framesStopped()) return false;
  if (tickClock) engine_.animationManager().tick();
  if (engine_.framesStopped()) return false;
  engine_.mediaPlayerManager().updatePlayers();
  ++drawCount_;
  if (render == Render::WhenChanged && !sceneChanged()) {
    // Nothing would move: the engine's next frame measures its time from this one all the same.
    c2dSetPreviousFrameTime(nowMs);
    return true;
  }
  c2dRenderGL(target_, nowMs);
  ++renderCount_;
  renderedChanges_ = c2dDrawnChangeCount();
  if (target_ != 0 && c2dReadTarget(target_, pixels_.data(), static_cast<int64_t>(pixels_.size()))) {
    copyOpaqueFrame(pixels_, image_);
  }
  return true;
}

bool Frame2D::sceneChanged() const {
  return renderedChanges_ != c2dChangeCount() || c2dAdvancesWithTime();
}

void Frame2D::restartClock() {
  lastTime_ = 0;
  c2dSetPreviousFrameTime(0);
}

}  // namespace vantrel
