#pragma once
// The `_creator` bridge: the 3D scene runtime. The 3D engine itself is created only when the
// script asks for it, so constructing the bridge needs no display.

#include "engine/script_class.h"

#include <JavaScriptCore/JavaScript.h>

#include <functional>
#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>

namespace vantrel {

class CreatorCanvasHandler;
class GraphicsDevice;
class MediaPlayerManager;
class SceneManager;

// A host-supplied AR session controller.
class ARController {
 public:
  virtual ~ARController() = default;
};

using ARControllerFactory = std::function<std::shared_ptr<ARController>()>;

class RovivurUZIveruvu {
 public:
  RovivurUZIveruvu(const GraphicsDevice& device, MediaPlayerManager& mediaPlayerManager, SceneManager& sceneManager);
  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  // Per-world release: that world's AR sessions and script callbacks, and its open scene.
  void releaseSession(JSContextRef context);

  // The bridge's own steps around the layer's open and close: the world that opened the scene,
  // the render flags and the host's hooks.
  void openScene(JSContextRef context, uint32_t scene);
  void closeScene();
  std::optional<uint32_t> currentSceneId() const { return currentSceneId_; }
  MediaPlayerManager& mediaPlayers() { return mediaPlayerManager_; }

  std::weak_ptr<CreatorCanvasHandler> canvas;
  std::map<std::string, ARControllerFactory> controllerFactory;

 private:
  const GraphicsDevice& device_;
  MediaPlayerManager& mediaPlayerManager_;
  SceneManager& sceneManager_;
  void deactivateScene();

  std::optional<uint32_t> currentSceneId_;
  // The world that opened the current scene; compared, never used to call into.
  JSGlobalContextRef currentSceneContext_ = nullptr;
  ScriptClass<RovivurUZIveruvu> scriptClass_{"CreatorGL"};

  friend struct CreatorCoreMethods;
};

}  // namespace vantrel
