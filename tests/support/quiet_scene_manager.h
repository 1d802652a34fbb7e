#pragma once
// A UI store face for the 3D bridge that hosts nothing: no view, a display of the size it is
// given (0 x 0 points unless told), never paused, ready to render or not as it is given; the hooks
// and setters do nothing.

#include "ui/scene_manager.h"

namespace vantrel::testing {

class QuietSceneManager : public SceneManager {
 public:
  QuietSceneManager() = default;
  QuietSceneManager(float width, float height, bool ready) : width_(width), height_(height), ready_(ready) {}

  void onOpenScene() override {}
  void onCloseScene() override {}
  ZoduvorIZOdar* onGetGLView() override { return nullptr; }
  float displayWidth() const override { return width_; }
  float displayHeight() const override { return height_; }
  bool renderPaused() const override { return false; }
  void setRenderPaused(bool) override {}
  bool readyToRender() const override { return ready_; }
  void setReadyToRender(bool) override {}
  void setGLCaptureSupport(bool) override {}

 private:
  float width_ = 0;
  float height_ = 0;
  bool ready_ = false;
};

}  // namespace vantrel::testing
