#pragma once
// The view that shows the open 2D scene: its frame (Frame2D) is the layer's contents. In a window
// it is the engine's only frame clock and the window's key view, drawing at the window's ticks
// just before each presentation, so that every frame drawn is shown and a slow one delays the
// next instead of being drawn over; in no window (headless hosts) the display link keeps running
// and the view draws only when asked. Left-button presses, drags and releases reach the script's
// pointer callback in view points; keys are swallowed.
//
// At the window's ticks a frame renders only when the 2D engine changed since the last render or
// moves with time (Frame2D::Render::WhenChanged); the update callbacks run at every tick. While
// nothing wants frames - no update callback, no loop or animation of the clock, the engine still
// and unchanged, or rendering paused - the view lets go of the ticks and the window sleeps; the
// next change (a call into the 2D engine, a callback or loop registered, a body woken) starts them
// again on the main loop's next turn, its first frame measuring no time.

#include "platform/view/view.h"
#include "platform/view/window.h"
#include "viewer/frame_2d.h"
#include "viewer/frame_wake.h"

#include <cstdint>

namespace vantrel {

class VantrelEngine;

class Rezazad2OView : public platform::view::View {
 public:
  explicit Rezazad2OView(VantrelEngine& engine);
  ~Rezazad2OView() override;

  // Pixels per point of the host: the window's when in one, else this (1 by default).
  void setPixelRatio(double ratio);
  double pixelRatio() const;

  // One frame at `nowMs` of the engine's media clock, then shown; false when nothing was drawn.
  // A close of the scene during the frame takes effect after it: the view lives to its end.
  bool drawFrame(double nowMs);
  const Frame2D& frame() const { return frame_; }
  bool ownsClock() const { return ownsClock_; }
  // Whether the view draws at the window's ticks now (false while it sleeps, or in no window).
  bool drawsAtTicks() const { return frames_.active(); }

  // Called by the host after the view joins or leaves a window (or the window's ratio changes).
  void windowChanged();

  void mouseDown(const platform::view::Event& event) override;
  void mouseDragged(const platform::view::Event& event) override;
  void mouseUp(const platform::view::Event& event) override;
  // Takes key focus (a window makes it the key view when it joins), and swallows the keys: the
  // application's key monitor keeps the pressed-key state.
  bool acceptsKeyFocus() const override { return true; }
  void keyDown(const platform::view::Event&) override {}
  void keyUp(const platform::view::Event&) override {}

 protected:
  void didResize(platform::view::Size oldSize) override;
  void didMoveToSuperview() override;

 private:
  void applyDrawableSize();
  void pointer(int phase, const platform::view::Event& event);
  void takeClock(platform::view::Window& window);
  void giveBackClock();
  // Frames at the window's ticks: one frame, then asleep when nothing wants the next.
  void drawAtTick();
  void startTicks(platform::view::Window& window);
  void sleep();
  void wakeUp();
  // Whether another frame would do anything: update callbacks, the clock's loops and animations
  // (when this view ticks the clock), or a 2D engine that changed since the last render or moves.
  bool wantsFrames() const;
  bool wantsWaking() const;

  VantrelEngine& engine_;
  Frame2D frame_;
  double ratio_ = 1;
  bool ownsClock_ = false;
  platform::view::FrameDrawerHold frames_;
  // While asleep: what the engine's change count and the paused flag were when it fell asleep.
  uint64_t asleepChanges_ = 0;
  bool asleepPaused_ = false;
  FrameWake wake_;
};

}  // namespace vantrel
