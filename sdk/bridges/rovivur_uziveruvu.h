#pragma once
// The `_creator` bridge: the 3D scene runtime. The 3D engine itself is created only when the
// script asks for it, so constructing the bridge needs no display.

#include "bridges/rovivur_ar.h"
#include "engine/protected_value.h"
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

class RovivurUZIveruvu {
 public:
  RovivurUZIveruvu(const GraphicsDevice& device, MediaPlayerManager& mediaPlayerManager, SceneManager& sceneManager);
  // Tears down the 3D engine the scripts built: the process must not end with Filament's driver
  // thread still running while its static objects are destroyed.
  ~RovivurUZIveruvu();
  RovivurUZIveruvu(const RovivurUZIveruvu&) = delete;
  RovivurUZIveruvu& operator=(const RovivurUZIveruvu&) = delete;
  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  // Per-world release: that world's AR sessions and script callbacks, and its open scene.
  void releaseSession(JSContextRef context);

  // What the bridge holds for the worlds in its one-per-process places: the early and late
  // update, animation-complete and physics-event callbacks, and the open scene with the world
  // that opened it. Taken before a new world starts; given back when its start fails, so that the
  // world kept has its own again. A scene comes back only from the same 3D engine: one that
  // createEngine replaced is gone with its scenes.
  struct HeldSession {
    ProtectedValue earlyUpdate;
    ProtectedValue lateUpdate;
    ProtectedValue animationComplete;
    ProtectedValue physicsEvent;
    std::optional<uint32_t> sceneId;
    JSGlobalContextRef sceneContext = nullptr;
    uint64_t engineBuilds = 0;
  };
  HeldSession heldSession() const;
  void restoreSession(const HeldSession& held);
  // The process ends: the 3D engine is left to the process's end instead of destroyed with
  // this bridge (see creator3d::abandonEngine).
  void leaveEngineToProcessEnd();

  // The bridge's own steps around the layer's open and close: the world that opened the scene,
  // the render flags and the host's hooks. An id the layer refuses (none) leaves the layer as
  // it is but opens the session all the same: the host shows the view, the world's release or
  // closeScene removes it.
  void openScene(JSContextRef context, std::optional<uint32_t> scene);
  void closeScene();
  std::optional<uint32_t> currentSceneId() const { return currentSceneId_; }
  MediaPlayerManager& mediaPlayers() { return mediaPlayerManager_; }

  std::weak_ptr<CreatorCanvasHandler> canvas;
  std::map<std::string, ARControllerFactory> controllerFactory;
  // The AR controllers by scene; shared with the functions given to them.
  ARSessions& arSessions() { return *ar_; }
  const std::shared_ptr<ARSessions>& arSessionsPtr() const { return ar_; }

 private:
  const GraphicsDevice& device_;
  MediaPlayerManager& mediaPlayerManager_;
  SceneManager& sceneManager_;
  void activateScene(JSContextRef context, uint32_t scene);
  void deactivateScene();

  std::shared_ptr<ARSessions> ar_ = std::make_shared<ARSessions>();
  std::optional<uint32_t> currentSceneId_;
  // The world that opened the current scene (or asked for one the layer refused); set while a
  // session is open. Compared, never used to call into.
  JSGlobalContextRef currentSceneContext_ = nullptr;
  uint64_t engineBuilds_ = 0;  // createEngine calls: a scene id names a scene of one engine only
  ScriptClass<RovivurUZIveruvu> scriptClass_{"CreatorGL"};

  friend struct CreatorCoreMethods;
  friend struct CreatorViewMethods;
};

}  // namespace vantrel
