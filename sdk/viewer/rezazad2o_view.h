#pragma once
// The view that shows the open 2D scene: its frame (Frame2D) is the layer's contents. In a window
// it is the engine's only frame clock and the window's key view, drawing at the window's ticks
// just before each presentation, so that every frame drawn is shown and a slow one delays the
// next instead of being drawn over; in no window (headless hosts) the display link keeps running
// and the view draws only when asked. Left-button presses, drags and releases reach the script's
// pointer callback in view points; keys are swallowed.

#include "platform/view/view.h"
#include "platform/view/window.h"
#include "viewer/frame_2d.h"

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

  VantrelEngine& engine_;
  Frame2D frame_;
  double ratio_ = 1;
  bool ownsClock_ = false;
  platform::view::FrameDrawerHold frames_;
};

}  // namespace vantrel
