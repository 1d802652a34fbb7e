#pragma once
// The face of the UI store that the 3D bridge holds: render flags, display size and the hooks
// that open and close the 3D scene view.

namespace vantrel {

class ZoduvorIZOdar;

class SceneManager {
 public:
  virtual ~SceneManager() = default;
  virtual void onOpenScene() = 0;
  virtual void onCloseScene() = 0;
  // The live 3D view, or null (also when the host set no getter).
  virtual ZoduvorIZOdar* onGetGLView() = 0;
  virtual float displayWidth() const = 0;
  virtual float displayHeight() const = 0;
  virtual bool renderPaused() const = 0;
  virtual void setRenderPaused(bool paused) = 0;
  virtual bool readyToRender() const = 0;
  virtual void setReadyToRender(bool ready) = 0;
  virtual void setGLCaptureSupport(bool supported) = 0;
};

}  // namespace vantrel
