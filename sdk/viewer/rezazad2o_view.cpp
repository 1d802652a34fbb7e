#include "viewer/rezazad2o_view.h"

#include "bridges/rezazad2o_handler.h"
#include "engine/animation_manager.h"
#include "runtime/vantrel_engine.h"
#include "ui/creator_ui_store.h"
#include "viewer/gl_frame_layer.h"

#include "c2d.h"

#include <cmath>
#include <memory>

namespace vantrel {

namespace pv = platform::view;

Rezazad2OView::Rezazad2OView(VantrelEngine& engine)
    : View(pv::Rect{}), engine_(engine), frame_(engine), wake_([this] { return wantsWaking(); }, [this] { wakeUp(); }) {}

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
  startTicks(window);
}

void Rezazad2OView::startTicks(pv::Window& window) {
  wake_.stop();
  frames_ = window.drawFramesAtTicks([this] { drawAtTick(); }, [this] { giveBackClock(); });
}

void Rezazad2OView::giveBackClock() {
  if (!ownsClock_) return;
  ownsClock_ = false;
  frames_.reset();
  wake_.stop();
  engine_.animationManager().releaseClock(this);
}

void Rezazad2OView::drawAtTick() {
  const std::shared_ptr<pv::View> alive = weak_from_this().lock();
  const uint64_t rendered = frame_.renderCount();
  if (frame_.draw(engine_.animationManager().now() * 1000.0, engine_.animationManager().ticksFor(this),
                  Frame2D::Render::WhenChanged) &&
      frame_.renderCount() != rendered) {
    showGLFrame(layer(), frame_.image());
  }
  // The frame's scripts may have taken the view from its window.
  if (ownsClock_ && frames_.active() && !wantsFrames()) sleep();
}

bool Rezazad2OView::wantsFrames() const {
  if (engine_.creatorUI().renderPaused() || !frame_.hasSize() || engine_.framesStopped()) return false;
  if (engine_.rezazad2oHandler().updateCount() > 0) return true;
  const AnimationManager& clock = engine_.animationManager();
  if (clock.ticksFor(this) && clock.needsTicks()) return true;
  return frame_.sceneChanged();
}

void Rezazad2OView::sleep() {
  frames_.reset();
  asleepChanges_ = c2dChangeCount();
  asleepPaused_ = engine_.creatorUI().renderPaused();
  wake_.watch();
}

bool Rezazad2OView::wantsWaking() const {
  return ownsClock_ && !engine_.framesStopped() && (c2dChangeCount() != asleepChanges_ || engine_.creatorUI().renderPaused() != asleepPaused_ ||
                        wantsFrames());
}

void Rezazad2OView::wakeUp() {
  auto* window = dynamic_cast<pv::Window*>(host());
  if (!ownsClock_ || window == nullptr) return;
  // Nothing moved while asleep: the pause is no stall to catch up on.
  frame_.restartClock();
  startTicks(*window);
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
