#pragma once
// The view that shows the open 3D scene beneath the UI. It renders into a headless swap chain at
// its pixel size (bounds x the host's pixel ratio), reads every drawn frame back and shows it as
// its layer's contents, like the 2D view. In a window it holds the frame clock and runs its
// frames at the window's ticks, just before each presentation; leaving hands the clock back,
// then destroys its swap chain. In no window (headless hosts) it draws only when asked.
// Left-button presses pick the entity under the pointer for the script's touch callbacks
// (pointer 0, drag tracker 0); keys stop here.
//
// A frame at the window's tick always runs the clock, the media copy and the update with its
// callbacks, but renders and reads back only when someone could see the result (its window is
// shown, and the view shows in its tree: see platform::view::layerShowsNothing) and the picture
// may differ from the last one rendered (the 3D layer's change count moved, or an AR session
// runs). A capture waiting for a frame always renders, and so does the first frame after the
// view shows again. The last landed picture stays the layer's contents meanwhile.
//
// Nor do the frames run while nothing in the scene moves with time: no update callback, no loop
// or animation of the clock (when this view ticks it), no body awake, glTF animation playing or
// particle alive (creator3d::advancesWithTime), no video feeding a texture, no AR session, no
// capture waiting, and no changed picture that someone could see. While the pictures of the
// last frames are still on their way back (the engine's driver thread may take long over a new
// scene's shaders), the ticks go on but only land what the driver has finished: no frame ever
// waits for the driver, so the window answers input, closes and timers meanwhile. Once all have
// landed the view lets go of the window's ticks and the window sleeps; the next change (any call
// that changes the scene, a callback or loop registered, a capture asked for, the view shown
// again) starts them on the main loop's next turn, the first update measuring no time.

#include "platform/view/image.h"
#include "platform/view/view.h"
#include "platform/view/window.h"
#include "viewer/frame_wake.h"
#include "viewer/view_3d_layer.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace vantrel {

class VantrelEngine;

class ZoduvorIZOdar : public platform::view::View {
 public:
  static constexpr double kMaxPixelSide = 8192;

  // PNG bytes of the next drawn frame, or none when it cannot be captured.
  using CaptureImageCallback = std::function<void(std::optional<std::vector<uint8_t>> png)>;

  enum class FrameResult {
    Paused,   // the UI store's rendering is paused, or the engine's frames are stopped: nothing ran
    Refused,  // the clock ran but nothing was drawn (beginFrame refused, no 3D engine, or the
              // clock's scripts stopped the engine's frames)
    Skipped,  // the clock and the update ran; nobody could see a new picture, so none was drawn
    Drawn,
  };
  // Whether a frame renders: always (what headless drivers ask for), or only when someone could
  // see a picture that may differ from the last one rendered (the window's ticks).
  enum class Render { Always, WhenSeen };

  // The 3D engine must exist for frames to be drawn; without it the view still runs the clock.
  ZoduvorIZOdar(VantrelEngine& engine, bool framebufferOnly, const View3DLayer& layer = View3DLayer::creator());
  ~ZoduvorIZOdar() override;

  const int pointerId = 0;  // the mouse is always pointer 0

  // Pixels per point of the host: the window's when in one, else this (1 by default).
  void setPixelRatio(double ratio);
  double pixelRatio() const;
  bool framebufferOnly() const { return framebufferOnly_; }

  // The drawable became width x height pixels: viewport, density (pixels per point of the
  // bounds, each side taken as at least 1 point) and the store's ready flag. A side of 0 or
  // less changes nothing.
  void drawableSizeWillChange(double widthPx, double heightPx);
  uint32_t drawableWidth() const { return width_; }
  uint32_t drawableHeight() const { return height_; }

  // One frame at `timeMs` (the media clock in whole milliseconds): clock tick (when this view
  // ticks it), media copy, update, then render with a read-back when beginFrame agrees; it is
  // asked up to `beginAttempts` times, `retryMs` apart. A pending capture goes with the drawn
  // frame. The frame shows once its read-back has landed. A frame whose scripts took the view
  // from its superview ends there (Refused).
  FrameResult drawFrame(int64_t timeMs, int beginAttempts = 1, unsigned retryMs = 8, Render render = Render::Always);
  // Frames whose update ran (not paused), frames rendered and frames skipped, since the view was
  // made.
  uint64_t updateCount() const { return updates_; }
  uint64_t renderCount() const { return renders_; }
  uint64_t skipCount() const { return skips_; }
  // The window's ticks the view took: each ran a frame, or only landed pictures on their way.
  uint64_t tickCount() const { return ticks_; }
  // Read-backs queued and not yet landed.
  int pendingReadBacks() const;
  // The last frame shown (opaque), at the drawable size.
  const platform::view::Image& image() const;
  // The media clock in whole milliseconds when the view was made.
  int64_t madeAtMs() const { return madeAtMs_; }

  // Set by the bridge: called once with the PNG of the next drawn frame, on a later turn of the
  // main loop (never inside a frame, the engine or a close). A callback still waiting is replaced
  // and answered with none; the view leaving answers waiting and in-flight ones with none; both
  // also on a later turn.
  void setCaptureImageCallback(CaptureImageCallback callback);
  bool hasCaptureImageCallback() const { return static_cast<bool>(captureImageCallback_); }

  bool ownsClock() const { return ownsClock_; }
  // Whether the view runs frames at the window's ticks now (false while it sleeps, or in no
  // window).
  bool drawsAtTicks() const { return frames_.active(); }
  // Called after the view joins or leaves a window or superview (or the window's ratio changes).
  void windowChanged();

  bool acceptsKeyFocus() const override { return true; }
  void mouseDown(const platform::view::Event& event) override;
  void mouseDragged(const platform::view::Event& event) override;
  void mouseUp(const platform::view::Event& event) override;
  void keyDown(const platform::view::Event&) override {}
  void keyUp(const platform::view::Event&) override {}

 protected:
  void didResize(platform::view::Size oldSize) override;
  void didMoveToSuperview() override;

 private:
  struct Shown;
  struct ReadBack;
  static void readBackLanded(void* user);

  void applyDrawableSize();
  void takeClock(platform::view::Window& window);
  void leave();
  bool needsRender();
  // Someone could see a render: the view is in a shown window, has an area and shows in its tree.
  bool couldBeSeen();
  // Whether the view showed in its tree, and the layer change count it was found at.
  struct Shows {
    uint64_t layerChanges = 0;
    bool shows = false;
  };
  // Frames at the window's ticks: one frame, then asleep when nothing wants the next.
  void drawAtTick();
  void startTicks(platform::view::Window& window);
  void sleep();
  void wakeUp();
  bool wantsFrames();
  bool wantsWaking();
  void ensureSwapChain();
  void queueReadBack(int64_t timeMs, CaptureImageCallback capture);
  uint32_t pick(platform::view::Point point) const;
  platform::view::Point pointerLocation(const platform::view::Event& event) const;

  VantrelEngine& engine_;
  const View3DLayer& layer_;
  bool framebufferOnly_;
  CaptureImageCallback captureImageCallback_;
  double ratio_ = 1;
  uint32_t width_ = 0;
  uint32_t height_ = 0;
  bool madeSwapChain_ = false;
  bool ownsClock_ = false;
  platform::view::FrameDrawerHold frames_;
  // What the last render drew: the layer's change count then (none before the first render),
  // and whether frames were skipped since because nobody could see them.
  std::optional<uint64_t> renderedChanges_;
  bool unseen_ = false;
  std::optional<Shows> shows_;
  uint64_t updates_ = 0;
  uint64_t renders_ = 0;
  uint64_t skips_ = 0;
  uint64_t ticks_ = 0;
  int64_t madeAtMs_ = 0;
  // Counts the times the view left its superview, so that a frame sees a leave its scripts caused.
  uint64_t leaves_ = 0;
  // What the landed read-backs show; shared with them so that a late one finds it gone.
  std::shared_ptr<Shown> shown_;
  // While asleep: the layer's change count and the paused flag when it fell asleep.
  uint64_t asleepChanges_ = 0;
  bool asleepPaused_ = false;
  FrameWake wake_;
};

}  // namespace vantrel
