#pragma once
// The UI store: screens, router stack, widgets, touch tracking and the hooks to the host. For now
// it keeps the links and flags that the engine and the scene bridges use.

#include "ui/scene_manager.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <memory>

namespace vantrel {

class CreatorCanvasHandler;
class MediaPlayerManager;

class CreatorUIStore : public SceneManager {
 public:
  // Host hooks for the scene views.
  std::function<void()> openScene;
  std::function<void()> closeScene;
  std::function<void()> open2dScene;
  std::function<void()> close2dScene;
  std::function<void*()> getGLView;

  MediaPlayerManager* mediaPlayerManager = nullptr;
  std::weak_ptr<CreatorCanvasHandler> canvasHandler;

  // Per-world release: drops that world's touch callbacks and drag trackers.
  void releaseInputCallbacks(JSContextRef context);

  void onOpenScene() override;
  void onCloseScene() override;
  void onOpen2dScene();
  void onClose2dScene();
  void* onGetGLView() override { return getGLView ? getGLView() : nullptr; }
  float displayWidth() const override { return displayWidth_; }
  float displayHeight() const override { return displayHeight_; }
  void setDisplaySize(float width, float height);
  bool renderPaused() const override { return renderPaused_; }
  void setRenderPaused(bool paused) override { renderPaused_ = paused; }
  bool readyToRender() const override { return readyToRender_; }
  void setReadyToRender(bool ready) override { readyToRender_ = ready; }
  bool glCaptureSupport() const { return glCaptureSupport_; }
  void setGLCaptureSupport(bool supported) override { glCaptureSupport_ = supported; }

 private:
  float displayWidth_ = 0;
  float displayHeight_ = 0;
  bool renderPaused_ = false;
  bool readyToRender_ = false;
  bool glCaptureSupport_ = false;
};

}  // namespace vantrel
