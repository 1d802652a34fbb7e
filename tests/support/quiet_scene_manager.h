#pragma once
// A UI store face for the 3D bridge that hosts nothing: no view, a display of 0 x 0 points, never
// paused, never ready; the hooks and setters do nothing.

#include "ui/scene_manager.h"

namespace vantrel::testing {

class QuietSceneManager : public SceneManager {
 public:
  void onOpenScene() override {}
  void onCloseScene() override {}
  ZoduvorIZOdar* onGetGLView() override { return nullptr; }
  float displayWidth() const override { return 0; }
  float displayHeight() const override { return 0; }
  bool renderPaused() const override { return false; }
  void setRenderPaused(bool) override {}
  bool readyToRender() const override { return false; }
  void setReadyToRender(bool) override {}
  void setGLCaptureSupport(bool) override {}
};

}  // namespace vantrel::testing
