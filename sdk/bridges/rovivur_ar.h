#pragma once
// AR session controllers that the embedding host supplies (the runtime ships none), and what the
// `_creator` bridge keeps of them: one controller per scene, the world that made it, and the one
// whose session was launched last. Main thread; the launched, failed and status functions given
// to a controller may be called from any thread and hop to the main loop.

#include "engine/protected_value.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>

namespace vantrel {

class ARController {
 public:
  using StatusFunction = std::function<void(uint32_t value, bool flag)>;

  virtual ~ARController() = default;
  // The scene's root anchor entity was created.
  virtual void rootAnchorCreated(uint32_t entity) = 0;
  // An anchor entity was created with the bytes of a buffer and a number from the script.
  virtual void anchorCreated(uint32_t entity, std::span<const uint8_t> bytes, float value) = 0;
  // Starts the session; exactly one of the functions is expected later.
  virtual void launch(std::function<void()> launched, std::function<void(const std::string& message)> failed) = 0;
  virtual void stop() = 0;
  // The material instance the script receives for the scene, or none.
  virtual std::optional<uint32_t> sceneMaterial() = 0;

  // Set by the bridge when it makes the controller.
  uint32_t sceneId = 0;
  uint32_t entity = 0;
  StatusFunction statusFunction;
};

using ARControllerFactory = std::function<std::shared_ptr<ARController>()>;

// What launching answers on a platform without AR.
inline constexpr const char* kUnsupportedARMessage = "AR is not supported on this platform";
// A controller whose launch fails with kUnsupportedARMessage; its other members do nothing and
// it has no material.
std::shared_ptr<ARController> makeUnsupportedARController();

struct ARSessions {
  std::map<uint32_t, std::shared_ptr<ARController>> arControllers;
  // The world that made each scene's controller; compared, never called into.
  std::map<uint32_t, JSGlobalContextRef> arContexts;
  std::shared_ptr<ARController> activeARController;
  // The script's status function of each scene's controller, released with its world.
  std::map<uint32_t, std::shared_ptr<ProtectedValue>> statusFunctions;

  // Stops the scene's controller when it has one.
  void stopScene(uint32_t scene);
  // Stops and forgets the controllers made in that world (the active one included).
  void releaseWorld(JSContextRef context);
};

}  // namespace vantrel
