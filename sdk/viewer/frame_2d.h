#pragma once
// One 2D view frame, for whatever shows the 2D scene (the window's 2D view, headless checks):
// the script's update callbacks, the frame clock's tick, the media players' frame copy, then the
// 2D engine's frame into an offscreen target read back into an image. A frame may leave out the
// engine's frame when it would draw the picture the last one drew: nothing changed the 2D
// engine since (c2dChangeCount) and nothing in it moves with time (c2dAdvancesWithTime). Main
// thread.

#include "platform/view/image.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace vantrel {

class VantrelEngine;

class Frame2D {
 public:
  explicit Frame2D(VantrelEngine& engine);
  ~Frame2D();
  Frame2D(const Frame2D&) = delete;
  Frame2D& operator=(const Frame2D&) = delete;

  // The drawable's size in pixels and its density (pixels per point). Ignored unless all three
  // are finite and above 0; sides are truncated to whole pixels, at least 1 and at most 16384.
  // Sets the 2D viewport and density and tells the UI store the view is ready to render.
  void setDrawableSize(double widthPx, double heightPx, double density);

  // Whether a frame runs the 2D engine's frame: always (headless checks), or only when the
  // picture may differ from the last one rendered.
  enum class Render { Always, WhenChanged };

  // One frame at `nowMs` (milliseconds of the media clock); the frame clock ticks only when
  // `tickClock`. False, doing nothing, while the UI store's rendering is paused, before a
  // drawable size is known, or while the engine's frames are stopped (the run ends, or the world
  // quits); false too, with the rest of the frame left out, when its scripts stop them.
  bool draw(double nowMs, bool tickClock = true, Render render = Render::Always);

  // Frames run so far (each draw() that answered true), and those that rendered.
  std::uint64_t drawCount() const { return drawCount_; }
  std::uint64_t renderCount() const { return renderCount_; }
  bool hasSize() const { return width_ != 0; }
  // Whether the next frame would render with Render::WhenChanged: the 2D engine changed since
  // the last render (or none was made), or something in it moves with time.
  bool sceneChanged() const;
  // The next frame measures no time, for the update callbacks and the 2D engine alike: for a
  // driver that stopped its frames while nothing moved.
  void restartClock();

  // The last frame drawn, opaque, at the drawable size. The same image is redrawn in place by
  // every frame (its holder calls setNeedsDisplay); a new size makes a new image.
  const platform::view::Image& image() const { return image_; }

 private:
  VantrelEngine& engine_;
  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t target_ = 0;
  double lastTime_ = 0;  // milliseconds of the previous frame, 0 = none yet
  std::uint64_t drawCount_ = 0;
  std::uint64_t renderCount_ = 0;
  std::optional<std::uint64_t> renderedChanges_;  // the change count the last render drew
  std::vector<uint8_t> pixels_;
  platform::view::Image image_;
};

}  // namespace vantrel
