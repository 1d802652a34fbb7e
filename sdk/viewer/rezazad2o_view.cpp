#include "viewer/rezazad2o_view.h"

#include "bridges/rezazad2o_handler.h"
#include "engine/animation_manager.h"
#include "runtime/vantrel_engine.h"
#include "viewer/gl_frame_layer.h"

#include <cmath>
#include <memory>

namespace vantrel {

namespace pv = platform::view;

Rezazad2OView::Rezazad2OView(VantrelEngine& engine) : View(pv::Rect{}), engine_(engine), frame_(engine) {}

Rezazad2OView::~Rezazad2OView() {
  // Gone with its window still around it (the window closed): the clock goes back all the same.
  giveBackClock();
}

void Rezazad2OView::setPixelRatio(double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0) return;
  ratio_ = ratio;
  applyDrawableSize();
}

double Rezazad2OView::pixelRatio() const {
  if (const auto* window = dynamic_cast<const pv::Window*>(host())) return window->pixelRatio();
  return ratio_;
}

void Rezazad2OView::applyDrawableSize() {
  const pv::Size size = bounds().size();
  if (!(size.width > 0) || !(size.height > 0)) return;
  const double ratio = pixelRatio();
  const double widthPx = std::floor(size.width * ratio);
  frame_.setDrawableSize(widthPx, std::floor(size.height * ratio), widthPx / size.width);
}

bool Rezazad2OView::drawFrame(double nowMs) {
  // The frame runs script (updates, loops, events) that may close the scene, and the host then
  // lets go of this view: it stays alive to the end of its frame and goes afterwards.
  const std::shared_ptr<pv::View> alive = weak_from_this().lock();
  // With a 3D view also in the window, only the first clock holder ticks the clock.
  if (!frame_.draw(nowMs, engine_.animationManager().ticksFor(this))) return false;
  showGLFrame(layer(), frame_.image());
  return true;
}

void Rezazad2OView::didResize(pv::Size oldSize) {
  View::didResize(oldSize);
  applyDrawableSize();
}

void Rezazad2OView::didMoveToSuperview() { windowChanged(); }

void Rezazad2OView::windowChanged() {
  applyDrawableSize();
  if (auto* window = dynamic_cast<pv::Window*>(host())) {
    const bool joined = !ownsClock_;
    takeClock(*window);
    if (joined) window->events().setKeyView(shared_from_this());
  } else {
    giveBackClock();
  }
}

void Rezazad2OView::takeClock(pv::Window& window) {
  if (ownsClock_) return;
  ownsClock_ = true;
  engine_.animationManager().takeClock(this);
  frames_ = window.drawFramesAtTicks([this] { drawFrame(engine_.animationManager().now() * 1000.0); },
                                     [this] { giveBackClock(); });
}

void Rezazad2OView::giveBackClock() {
  if (!ownsClock_) return;
  ownsClock_ = false;
  frames_.reset();
  engine_.animationManager().releaseClock(this);
}

void Rezazad2OView::pointer(int phase, const pv::Event& event) {
  if (event.button != pv::MouseButton::Left) return;
  const pv::Point local = convertFromWindow(event.location);
  engine_.rezazad2oHandler().pointer(phase, local.x, local.y);
}

void Rezazad2OView::mouseDown(const pv::Event& event) { pointer(0, event); }
void Rezazad2OView::mouseDragged(const pv::Event& event) { pointer(1, event); }
void Rezazad2OView::mouseUp(const pv::Event& event) { pointer(2, event); }

}  // namespace vantrel
