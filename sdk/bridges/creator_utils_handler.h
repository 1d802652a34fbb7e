#pragma once
// The `_creatorUtils` bridge: platform utilities of a script application. Owns the lifecycle
// events, keyboard events, WebSockets and service plug-ins; shares the engine's frame clock and
// media players; reaches the engine's project switching through three entry closures.

#include "engine/launch_url_change.h"
#include "engine/protected_value.h"
#include "engine/script_class.h"
#include "services/app_events.h"
#include "services/keyboard_events.h"
#include "services/services.h"
#include "services/ws_manager.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class AnimationManager;
class MediaPlayerManager;

class CreatorUtilsHandler {
 public:
  using OpenProject = std::function<void(const std::string& code, std::optional<std::string> identity,
                                         LaunchUrlChange url, JSContextRef caller, const ProtectedValue& onReject)>;
  using OnRestart = std::function<void(LaunchUrlChange url, JSContextRef caller)>;
  using OnQuit = std::function<void(JSContextRef caller)>;
  using FetchLocal = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;

  CreatorUtilsHandler(AnimationManager& animationManager, MediaPlayerManager& mediaPlayerManager);
  ~CreatorUtilsHandler();
  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  // A script value as a launch URL change: a text sets, null clears, anything else keeps.
  static LaunchUrlChange launchUrlChange(JSContextRef context, JSValueRef value);

  AppEvents& appEvents() { return appEvents_; }
  KeyboardEvents& keyboardEvents() { return keyboardEvents_; }
  WsManager& wsManager() { return wsManager_; }
  Services& services() { return services_; }

  OpenProject openProject;
  OnRestart onRestart;
  OnQuit onQuit;
  std::string language = "en";
  std::string platform = "linux";
  FetchLocal onFetchLocal;

 private:
  // Work for the next turn of the main loop; dropped when this handler is gone by then.
  void nextTurn(std::function<void(CreatorUtilsHandler&)> work);

  AnimationManager& animationManager_;
  MediaPlayerManager& mediaPlayerManager_;
  WsManager wsManager_;
  Services services_;
  KeyboardEvents keyboardEvents_;
  AppEvents appEvents_;
  std::shared_ptr<CreatorUtilsHandler*> self_;
  ScriptClass<CreatorUtilsHandler> scriptClass_{"CreatorUtils"};
};

}  // namespace vantrel
