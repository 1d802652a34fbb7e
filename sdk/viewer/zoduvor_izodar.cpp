#include "viewer/zoduvor_izodar.h"

#include "bridges/rovivur_callbacks.h"
#include "bridges/rovivur_uziveruvu.h"
#include "canvas/image_codec.h"
#include "engine/animation_manager.h"
#include "runtime/vantrel_engine.h"
#include "platform/main_loop.h"
#include "platform/view/animation_group.h"
#include "platform/view/compositor.h"
#include "platform/view/event_dispatcher.h"
#include "services/media_player_manager.h"
#include "ui/creator_ui_store.h"
#include "viewer/gl_frame_layer.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <thread>
#include <utility>

namespace vantrel {

namespace pv = platform::view;

// The frame on show. Read-backs hold it weakly: one landing after the view has gone shows
// nothing, but still answers its capture.
struct ZoduvorIZOdar::Shown {
  ZoduvorIZOdar* view = nullptr;
  pv::Image image;
  int pending = 0;
  // Captures riding on read-backs in flight, answered with none when the view leaves.
  std::vector<std::shared_ptr<CaptureImageCallback>> captures;
  // Pixel buffers of landed read-backs, used again so that a frame neither allocates nor clears
  // a whole drawable's bytes.
  std::vector<std::vector<uint8_t>> spare;
};

// One frame's pixels on their way back from the engine.
struct ZoduvorIZOdar::ReadBack {
  std::vector<uint8_t> pixels;
  uint32_t width = 0;
  uint32_t height = 0;
  std::weak_ptr<Shown> shown;
  std::shared_ptr<CaptureImageCallback> capture;  // empty function once answered
};

namespace {

// Read-backs in flight rarely exceed two: the engine hands each back within a frame or two.
constexpr size_t kSpareReadBackBuffers = 2;

bool holdsFunction(const ProtectedValue& slot) {
  JSObjectRef object = slot.object();
  return object != nullptr && JSObjectIsFunction(slot.context(), object);
}

int64_t mediaMs(VantrelEngine& engine) { return static_cast<int64_t>(engine.animationManager().now() * 1000.0); }

void answer(const std::shared_ptr<ZoduvorIZOdar::CaptureImageCallback>& capture,
            std::optional<std::vector<uint8_t>> png) {
  if (!capture || !*capture) return;
  ZoduvorIZOdar::CaptureImageCallback callback = std::move(*capture);
  *capture = nullptr;
  callback(std::move(png));
}

// Answers from a frame, or from the engine's own call stack where read-backs land, reach the
// script on a later turn of the main loop: a script may close the scene, free this view or build
// a new engine, none of which may happen inside the frame or inside Filament. The view leaving
// meanwhile takes the function (answering none on its own later turn).
void answerLater(std::shared_ptr<ZoduvorIZOdar::CaptureImageCallback> capture,
                 std::optional<std::vector<uint8_t>> png) {
  if (!capture || !*capture) return;
  platform::postToMain(
      [capture = std::move(capture), png = std::move(png)]() mutable { answer(capture, std::move(png)); });
}

void answerLater(ZoduvorIZOdar::CaptureImageCallback capture, std::optional<std::vector<uint8_t>> png) {
  if (capture) answerLater(std::make_shared<ZoduvorIZOdar::CaptureImageCallback>(std::move(capture)), std::move(png));
}

}  // namespace

ZoduvorIZOdar::ZoduvorIZOdar(VantrelEngine& engine, bool framebufferOnly, const View3DLayer& layer)
    : View(pv::Rect{}), engine_(engine), layer_(layer), framebufferOnly_(framebufferOnly),
      madeAtMs_(mediaMs(engine)), shown_(std::make_shared<Shown>()),
      wake_([this] { return wantsWaking(); }, [this] { wakeUp(); }) {
  shown_->view = this;
}

ZoduvorIZOdar::~ZoduvorIZOdar() {
  leave();
  shown_->view = nullptr;
}

void ZoduvorIZOdar::setPixelRatio(double ratio) {
  if (!std::isfinite(ratio) || ratio <= 0) return;
  ratio_ = ratio;
  applyDrawableSize();
}

double ZoduvorIZOdar::pixelRatio() const {
  if (const auto* window = dynamic_cast<const pv::Window*>(host())) return window->pixelRatio();
  return ratio_;
}

void ZoduvorIZOdar::applyDrawableSize() {
  const pv::Size size = bounds().size();
  const double ratio = pixelRatio();
  drawableSizeWillChange(std::floor(size.width * ratio), std::floor(size.height * ratio));
}

void ZoduvorIZOdar::drawableSizeWillChange(double widthPx, double heightPx) {
  if (!std::isfinite(widthPx) || !std::isfinite(heightPx) || !(widthPx >= 1) || !(heightPx >= 1)) return;
  const auto width = static_cast<uint32_t>(std::min(widthPx, kMaxPixelSide));
  const auto height = static_cast<uint32_t>(std::min(heightPx, kMaxPixelSide));
  const pv::Size points = bounds().size();
  if (width != width_ || height != height_) {
    width_ = width;
    height_ = height;
    madeSwapChain_ = false;
    ensureSwapChain();
  }
  layer_.setViewport(width, height);
  layer_.setDensityGL(static_cast<float>(width / std::max(points.width, 1.0)),
                      static_cast<float>(height / std::max(points.height, 1.0)));
  engine_.creatorUI().setReadyToRender(true);
}

void ZoduvorIZOdar::ensureSwapChain() {
  if (width_ == 0 || !layer_.hasEngine()) return;
  // A new engine (createEngine again) comes without the swap chain made for the old one.
  if (madeSwapChain_ && layer_.hasSwapChain()) return;
  layer_.createSwapChainHeadless(width_, height_);
  madeSwapChain_ = true;
}

ZoduvorIZOdar::FrameResult ZoduvorIZOdar::drawFrame(int64_t timeMs, int beginAttempts, unsigned retryMs,
                                                    Render render) {
  if (engine_.creatorUI().renderPaused() || engine_.framesStopped()) return FrameResult::Paused;
  ++updates_;
  // The clock's callbacks and the update's script callbacks may close the scene, which takes this
  // view from its window: it stays alive to the end of the frame, and a frame of a view that left
  // ends as soon as the script returns (the view let go of its swap chain when it left).
  const std::shared_ptr<pv::View> keep = weak_from_this().lock();
  const uint64_t leaves = leaves_;
  if (engine_.animationManager().ticksFor(this)) engine_.animationManager().tick();
  // A quit() from the clock's loops leaves the world: nothing of it is stepped or drawn after that.
  if (leaves_ != leaves || engine_.framesStopped()) return FrameResult::Refused;
  engine_.mediaPlayerManager().updatePlayers();
  layer_.updateFrame(timeMs);
  if (leaves_ != leaves) return FrameResult::Refused;
  if (!layer_.hasEngine() || width_ == 0) {
    // Nothing can be drawn: a capture waiting for a frame would wait for ever.
    answerLater(std::exchange(captureImageCallback_, nullptr), std::nullopt);
    return FrameResult::Refused;
  }
  if (render == Render::WhenSeen && !captureImageCallback_ && !needsRender()) {
    // Without frames the engine would keep the last render's read-back until the next one: what
    // the driver has finished lands now, so that the picture last rendered is the one shown. The
    // rest lands at a later tick (the view ticks while read-backs are on their way): the first
    // frames of a scene wait for the driver's shader builds, and the window must go on answering
    // meanwhile.
    if (shown_->pending > 0) layer_.landFinishedWork();
    ++skips_;
    return FrameResult::Skipped;
  }
  ensureSwapChain();
  bool began = false;
  for (int attempt = 0; attempt < std::max(beginAttempts, 1) && !began; ++attempt) {
    if (attempt > 0) std::this_thread::sleep_for(std::chrono::milliseconds(retryMs));
    began = layer_.beginFrame();
  }
  // A refused frame keeps its capture for the next drawn one.
  if (!began) return FrameResult::Refused;
  renderedChanges_ = layer_.frameChangeCount();
  ++renders_;
  CaptureImageCallback capture = std::exchange(captureImageCallback_, nullptr);
  if (capture && framebufferOnly_) answerLater(std::exchange(capture, nullptr), std::nullopt);
  queueReadBack(timeMs, std::move(capture));
  return FrameResult::Drawn;
}

bool ZoduvorIZOdar::couldBeSeen() {
  const auto* window = dynamic_cast<const pv::Window*>(host());
  if (host() == nullptr || (window != nullptr && !window->isShown()) || width_ == 0 || height_ == 0) return false;
  // Whether the tree hides the view is found by walking it, and a sleeping view with a picture
  // it could not show asks at every turn of the main loop: the answer is kept until a layer
  // changes, and for no longer than an instant while animations move layers.
  const uint64_t changes = pv::layerChangeCount();
  if (!shows_ || shows_->layerChanges != changes) {
    const bool shows = !pv::layerShowsNothing(layer());
    if (pv::hasRunningAnimations()) {
      shows_.reset();
      return shows;
    }
    shows_ = Shows{changes, shows};
  }
  return shows_->shows;
}

bool ZoduvorIZOdar::needsRender() {
  if (!couldBeSeen()) {
    unseen_ = true;
    return false;
  }
  // What was skipped while unseen is drawn at once, whatever the count says.
  if (std::exchange(unseen_, false)) return true;
  // An AR session may move what the scene shows from outside the layer's knowledge.
  if (engine_.rovivurUZIveruvu().arSessions().activeARController) return true;
  return renderedChanges_ != layer_.frameChangeCount();
}

void ZoduvorIZOdar::queueReadBack(int64_t timeMs, CaptureImageCallback capture) {
  auto readBack = std::make_unique<ReadBack>();
  readBack->width = width_;
  readBack->height = height_;
  if (!shown_->spare.empty()) {
    readBack->pixels = std::move(shown_->spare.back());
    shown_->spare.pop_back();
  }
  readBack->pixels.resize(size_t{width_} * height_ * 4);
  readBack->shown = shown_;
  if (capture) {
    readBack->capture = std::make_shared<CaptureImageCallback>(std::move(capture));
    shown_->captures.push_back(readBack->capture);
  }
  ReadBack* raw = readBack.get();
  if (layer_.renderReadBack(timeMs, raw->pixels.data(), raw->width, raw->height, &ZoduvorIZOdar::readBackLanded,
                            raw)) {
    shown_->pending += 1;
    readBack.release();  // the engine hands it back to readBackLanded
    return;
  }
  // No scene to draw: nothing comes back.
  std::erase(shown_->captures, raw->capture);
  answerLater(raw->capture, std::nullopt);
}

void ZoduvorIZOdar::readBackLanded(void* user) {
  std::unique_ptr<ReadBack> readBack(static_cast<ReadBack*>(user));
  std::shared_ptr<Shown> shown = readBack->shown.lock();
  if (shown) {
    shown->pending -= 1;
    std::erase(shown->captures, readBack->capture);
    if (shown->view != nullptr) {
      if (shown->image.width() != static_cast<int>(readBack->width) ||
          shown->image.height() != static_cast<int>(readBack->height)) {
        shown->image = pv::Image::create(static_cast<int>(readBack->width), static_cast<int>(readBack->height));
      }
      copyOpaqueFrame(readBack->pixels, shown->image);
      showGLFrame(shown->view->layer(), shown->image);
    }
  }
  if (readBack->capture && *readBack->capture) {
    // Answered with none when the view left meanwhile (the function was taken then).
    answerLater(readBack->capture, canvas::encodePng(readBack->pixels, readBack->width, readBack->height));
  }
  if (shown && shown->view != nullptr && shown->spare.size() < kSpareReadBackBuffers) {
    shown->spare.push_back(std::move(readBack->pixels));
  }
}

int ZoduvorIZOdar::pendingReadBacks() const { return shown_->pending; }

const pv::Image& ZoduvorIZOdar::image() const { return shown_->image; }

void ZoduvorIZOdar::setCaptureImageCallback(CaptureImageCallback callback) {
  // The request replacing it is still being made: the replaced one hears so afterwards.
  answerLater(std::exchange(captureImageCallback_, std::move(callback)), std::nullopt);
  // A sleeping view wakes for it on the loop's next turn (wantsFrames).
}

void ZoduvorIZOdar::didResize(pv::Size oldSize) {
  View::didResize(oldSize);
  applyDrawableSize();
}

void ZoduvorIZOdar::didMoveToSuperview() { windowChanged(); }

void ZoduvorIZOdar::windowChanged() {
  if (superview() == nullptr) {
    leave();
    return;
  }
  applyDrawableSize();
  if (auto* window = dynamic_cast<pv::Window*>(host())) takeClock(*window);
}

void ZoduvorIZOdar::takeClock(pv::Window& window) {
  if (ownsClock_) return;
  ownsClock_ = true;
  engine_.animationManager().takeClock(this);
  startTicks(window);
  window.events().setKeyView(shared_from_this());
}

void ZoduvorIZOdar::startTicks(pv::Window& window) {
  wake_.stop();
  frames_ = window.drawFramesAtTicks([this] { drawAtTick(); }, [this] { leave(); });
}

void ZoduvorIZOdar::drawAtTick() {
  const std::shared_ptr<pv::View> keep = weak_from_this().lock();
  ++ticks_;
  if (shown_->pending > 0 && !wantsFrames()) {
    // Nothing to draw, but the last frames' pictures are still on their way (the driver may be
    // building their shaders): the tick only lands what it has finished.
    if (layer_.hasEngine()) layer_.landFinishedWork();
  } else {
    const uint64_t leaves = leaves_;
    drawFrame(mediaMs(engine_), 1, 8, Render::WhenSeen);
    // The frame's scripts may have taken the view from its window.
    if (leaves_ != leaves) return;
  }
  if (ownsClock_ && frames_.active() && shown_->pending == 0 && !wantsFrames()) sleep();
}

bool ZoduvorIZOdar::wantsFrames() {
  if (engine_.creatorUI().renderPaused() || engine_.framesStopped()) return false;
  if (captureImageCallback_) return true;
  const AnimationManager& clock = engine_.animationManager();
  if (clock.ticksFor(this) && clock.needsTicks()) return true;
  if (engine_.mediaPlayerManager().feedsTextures()) return true;
  const CreatorCallbacks& callbacks = creatorCallbacks();
  if (holdsFunction(callbacks.earlyUpdate) || holdsFunction(callbacks.lateUpdate)) return true;
  if (engine_.rovivurUZIveruvu().arSessions().activeARController) return true;
  if (!layer_.hasEngine()) return false;
  if (layer_.advancesWithTime()) return true;
  // A picture not yet rendered (or rendered unseen), once someone could see it.
  const bool stale = unseen_ || renderedChanges_ != layer_.frameChangeCount();
  return stale && width_ != 0 && couldBeSeen();
}

void ZoduvorIZOdar::sleep() {
  frames_.reset();
  asleepChanges_ = layer_.frameChangeCount();
  asleepPaused_ = engine_.creatorUI().renderPaused();
  wake_.watch();
}

bool ZoduvorIZOdar::wantsWaking() {
  return ownsClock_ && !engine_.framesStopped() && (layer_.frameChangeCount() != asleepChanges_ ||
                        engine_.creatorUI().renderPaused() != asleepPaused_ || wantsFrames());
}

void ZoduvorIZOdar::wakeUp() {
  auto* window = dynamic_cast<pv::Window*>(host());
  if (!ownsClock_ || window == nullptr) return;
  // Nothing moved while asleep: the pause is no stall to catch up on.
  if (layer_.hasEngine()) layer_.restartFrameClock();
  startTicks(*window);
}

void ZoduvorIZOdar::leave() {
  ++leaves_;
  wake_.stop();
  if (ownsClock_) {
    ownsClock_ = false;
    frames_.reset();
    // The clock goes back first: the display link runs again before the swap chain goes.
    engine_.animationManager().releaseClock(this);
  }
  if (madeSwapChain_) {
    madeSwapChain_ = false;
    if (layer_.hasEngine()) layer_.destroySwapChain();
  }
  // Leaving runs inside whatever took the view away (a scene's close, the host's hooks): its
  // captures hear so once that has ended, or a scene their answers open would be undone by it.
  // The functions of those in flight go now, so that their read-backs landing meanwhile answer
  // nothing.
  answerLater(std::exchange(captureImageCallback_, nullptr), std::nullopt);
  std::vector<std::shared_ptr<CaptureImageCallback>> inFlight = std::move(shown_->captures);
  shown_->captures.clear();
  for (const auto& capture : inFlight) {
    if (capture) answerLater(std::exchange(*capture, nullptr), std::nullopt);
  }
}

pv::Point ZoduvorIZOdar::pointerLocation(const pv::Event& event) const { return convertFromWindow(event.location); }

uint32_t ZoduvorIZOdar::pick(pv::Point point) const {
  return layer_.raycastView(static_cast<float>(point.x), static_cast<float>(point.y));
}

void ZoduvorIZOdar::mouseDown(const pv::Event& event) {
  if (event.button != pv::MouseButton::Left) return;
  CreatorUIStore& store = engine_.creatorUI();
  const ProtectedValue callback = store.onTouchStartCallback();
  if (!callback) return;
  const pv::Point point = pointerLocation(event);
  const uint32_t entity = pick(point);
  const int pointer = pointerId;  // the callback may close the scene and free this view
  JSContextRef context = callback.context();
  const JSValueRef arguments[] = {JSValueMakeNumber(context, pointer), JSValueMakeNumber(context, point.x),
                                  JSValueMakeNumber(context, point.y), JSValueMakeNumber(context, entity)};
  JSValueRef result = callback.call(arguments);
  if (result == nullptr || JSValueIsNull(context, result)) return;
  store.trackHandlers.start(pointer, context, result, point);
}

void ZoduvorIZOdar::mouseDragged(const pv::Event& event) {
  if (event.button != pv::MouseButton::Left) return;
  engine_.creatorUI().onTouchMove(pointerId, pointerLocation(event));
}

void ZoduvorIZOdar::mouseUp(const pv::Event& event) {
  if (event.button != pv::MouseButton::Left) return;
  CreatorUIStore& store = engine_.creatorUI();
  const pv::Point point = pointerLocation(event);
  // The drag's onEnd may close the scene: the view stays alive for the release callback's pick.
  const std::shared_ptr<pv::View> keep = weak_from_this().lock();
  store.onTouchEnd(pointerId, point);
  const ProtectedValue callback = store.onTouchEndCallback();
  if (!callback) return;
  const uint32_t entity = pick(point);
  JSContextRef context = callback.context();
  const JSValueRef arguments[] = {JSValueMakeNumber(context, pointerId), JSValueMakeNumber(context, point.x),
                                  JSValueMakeNumber(context, point.y), JSValueMakeNumber(context, entity)};
  callback.call(arguments);
}

}  // namespace vantrel
