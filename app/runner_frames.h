#pragma once
// Frames for vantrel-script's scene views, as a window gives them: while a 2D or 3D scene shows
// in the offscreen root, its view draws about 60 times a second on the media clock. Without this
// the views draw only when test.render2d or test.render3d asks, so that tests count every frame.

#include <glib.h>

namespace vantrel {

class OffscreenRoot;
class VantrelEngine;

class RunnerFrames {
 public:
  RunnerFrames(VantrelEngine& engine, OffscreenRoot& root);
  ~RunnerFrames();
  RunnerFrames(const RunnerFrames&) = delete;
  RunnerFrames& operator=(const RunnerFrames&) = delete;

  // One frame of each shown scene view now (the ticks call this).
  void tick();

 private:
  VantrelEngine& engine_;
  OffscreenRoot& root_;
  guint source_ = 0;
};

}  // namespace vantrel
