#pragma once
// The `_creatorUtils` bridge: platform utilities of a script application. Owns the lifecycle
// events, keyboard events, WebSockets, service plug-ins, storage and the desktop services;
// shares the engine's frame clock and media players; reaches the engine's project switching
// through three entry closures. Entries only translate script values and forward.

#include "engine/launch_url_change.h"
#include "engine/protected_value.h"
#include "engine/script_class.h"
#include "services/app_events.h"
#include "services/keyboard_events.h"
#include "services/network/local_asset_cache.h"
#include "services/services.h"
#include "services/storage/local_storage.h"
#include "services/system/camera_access.h"
#include "services/system/clipboard.h"
#include "services/system/file_picker.h"
#include "services/system/system_settings.h"
#include "services/system/url_opener.h"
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
  // `sourceName` is where the code came from (a path or URL; may be empty), for error locations.
  using OpenProject = std::function<void(const std::string& code, std::optional<std::string> identity,
                                         LaunchUrlChange url, JSContextRef caller, const ProtectedValue& onReject,
                                         const std::string& sourceName)>;
  using OnRestart = std::function<void(LaunchUrlChange url, JSContextRef caller)>;
  using OnQuit = std::function<void(JSContextRef caller)>;
  using FetchLocal = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;

  CreatorUtilsHandler(AnimationManager& animationManager, MediaPlayerManager& mediaPlayerManager);
  ~CreatorUtilsHandler();
  CreatorUtilsHandler(const CreatorUtilsHandler&) = delete;
  CreatorUtilsHandler& operator=(const CreatorUtilsHandler&) = delete;
  JSObjectRef wrap(JSContextRef context) { return scriptClass_.wrap(context, *this); }

  // A script value as a launch URL change: a text sets, null clears, anything else keeps.
  static LaunchUrlChange launchUrlChange(JSContextRef context, JSValueRef value);

  AppEvents& appEvents() { return appEvents_; }
  KeyboardEvents& keyboardEvents() { return keyboardEvents_; }
  WsManager& wsManager() { return wsManager_; }
  Services& services() { return services_; }
  LocalStorage& localStorage() { return localStorage_; }

  OpenProject openProject;
  OnRestart onRestart;
  OnQuit onQuit;
  // Told at once, with the calling world, when the script calls quit(); onQuit follows on the
  // next turn.
  OnQuit quitAsked;
  std::string language = "en";
  std::string platform = "linux";
  FetchLocal onFetchLocal;

  // The desktop behind the entries; hosts and tests may replace them (main thread, between calls).
  std::unique_ptr<Clipboard> clipboard;
  std::unique_ptr<UrlOpener> urlOpener;
  std::unique_ptr<CameraAccess> camera;
  std::unique_ptr<SystemSettings> systemSettings;
  std::unique_ptr<FilePicker> filePicker;
  // Pixels per point; the main screen's scale unless the host sets one.
  std::function<double()> pixelRatio;

 private:
  void addProjectEntries();
  void addEventEntries();
  void addFetchEntries();
  void addSystemEntries();
  void addPickerEntries();
  void addConnectionEntries();
  void addStorageEntries();
  void addMediaEntries();

  // Work for the next turn of the main loop; dropped when this handler is gone by then.
  void nextTurn(std::function<void(CreatorUtilsHandler&)> work);

  AnimationManager& animationManager_;
  MediaPlayerManager& mediaPlayerManager_;
  WsManager wsManager_;
  Services services_;
  LocalStorage localStorage_;
  LocalAssetCache fetchLocalMap_;
  KeyboardEvents keyboardEvents_;
  AppEvents appEvents_;
  std::shared_ptr<CreatorUtilsHandler*> self_;
  ScriptClass<CreatorUtilsHandler> scriptClass_{"CreatorUtils"};
};

}  // namespace vantrel
