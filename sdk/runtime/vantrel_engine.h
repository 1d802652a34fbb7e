#pragma once
// The runtime's central object and its host-facing API. It owns one script world at a time,
// one of every bridge and manager, and the host's registrations; it installs worlds, runs the
// boot script, swaps to a fresh world for another project (keeping the old one when the new one
// fails) and releases a dropped world whole. Main thread, except run().

#include "engine/callback_registry.h"
#include "engine/console_handler.h"
#include "engine/launch_url_change.h"
#include "engine/protected_value.h"
#include "bridges/rovivur_uziveruvu.h"
#include "services/services.h"
#include "services/storage/storage_scope.h"
#include "services/system/file_picker.h"
#include "ui/native_views.h"
#include "viewer/graphics_device.h"

#include <JavaScriptCore/JavaScript.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

namespace vantrel {

class AnimationManager;
class CreatorCanvasHandler;
class CreatorUIHandler;
class CreatorUIStore;
class CreatorUtilsHandler;
class MediaPlayerManager;
class Rezazad2OHandler;
class TimerManager;

class VantrelEngine {
 public:
  struct Options {
    // Seconds of the wall clock for the swap and release timings (default: the system's).
    std::function<double()> wallClock;
    // Seconds of the frame clock (default: monotonic media time).
    std::function<double()> mediaClock;
  };

  using FetchLocal = std::function<std::optional<std::vector<uint8_t>>(const std::string& name)>;

  VantrelEngine();
  explicit VantrelEngine(Options options);
  ~VantrelEngine();
  VantrelEngine(const VantrelEngine&) = delete;
  VantrelEngine& operator=(const VantrelEngine&) = delete;

  // Script code with the name it is evaluated under (a file path or URL; may be empty), which
  // error locations name.
  struct ScriptText {
    std::string code;
    std::string sourceName;
  };

  // Evaluates boot code in the current world and marks it the trusted boot world. Any thread:
  // off the main thread the call is queued to it. Every text is kept, in order, as boot code.
  // `sourceName` (a file path or URL) is what error locations name. Quit and openLauncher rebuild
  // the boot world from these texts, with `onReopen` in place of `code` when it is given: a launch
  // call delivers the command line once, not at every return.
  void run(std::string code, std::string sourceName = {}, std::optional<std::string> onReopen = std::nullopt);
  // Back to the boot world, rebuilt in a fresh world, with this launch URL (none clears it).
  void openLauncher(std::optional<std::string> url = std::nullopt);
  // Whether quit or openLauncher has rebuilt the boot world (true from the moment the rebuild
  // starts; false again when it fails): the launch arguments are spent, and a host that hands
  // them out (getArgv) hands out none from then on.
  bool launcherReopened() const { return launcherReopened_; }
  // Called on the main thread whenever a world swap is over, whether the new world was kept or
  // not. Input made meanwhile was aimed at what was on show before; the host may drop it.
  void setWorldSwapEndedHook(std::function<void()> hook) { worldSwapEnded_ = std::move(hook); }
  // The host's run is ending (its window closed, a signal, the runner's end): from now on no scene
  // view runs a frame and the frame clock's display link stops. What is pending, such as store
  // writes, still happens when the engine goes.
  void endRun();
  // Whether scene frames stop now: the run is ending, or the current world called quit() and waits
  // for the next turn to be left. Nothing of a world on its way out is stepped or drawn.
  bool framesStopped() const { return runEnding_ || quitWaiting_; }

  void setLanguage(std::string language);
  void setLaunchUrl(std::optional<std::string> url);
  void emitUrl(std::string url);
  // A native function at a dotted script path, in the current world and every later one. A path
  // without any name installs nothing and logs a line.
  void registerCallback(const std::string& path, NativeFunction callback);
  void registerView(const std::string& name, NativeViewFactory factory);
  void registerService(const std::string& name, ServiceFactory factory);
  void registerARController(const std::string& name, ARControllerFactory factory);
  void setFetchLocal(FetchLocal loader);
  // Shared files go to `hook` (the file's path and the text given with it) instead of the
  // desktop. Applies to the file picker installed at the time.
  void setShareHook(ShareHook hook);
  int64_t putBuffer(std::span<const uint8_t> bytes);

  const std::set<std::string>& trustedLaunchers() const { return trustedLaunchers_; }
  void setTrustedLaunchers(std::set<std::string> launchers) { trustedLaunchers_ = std::move(launchers); }
  const std::optional<std::string>& bootProjectUuid() const { return bootProjectUuid_; }
  void setBootProjectUuid(std::optional<std::string> uuid) { bootProjectUuid_ = std::move(uuid); }
  const std::optional<std::string>& currentProjectUuid() const { return currentProjectUuid_; }
  bool currentWorldTrusted() const { return currentWorldTrusted_; }

  // Script entry points, reached through _creatorUtils.run, restart and quit with the calling
  // world. Each acts only for the current world.
  void openProject(const std::string& code, std::optional<std::string> identity, LaunchUrlChange url,
                   JSContextRef caller, const ProtectedValue& onReject, const std::string& sourceName = {});
  void onRestart(LaunchUrlChange url, JSContextRef caller);
  void onQuit(JSContextRef caller);

  JSGlobalContextRef currentContext() const { return currentContext_; }
  CreatorUIStore& creatorUI() { return *creatorUI_; }
  TimerManager& timerManager() { return *timerManager_; }
  MediaPlayerManager& mediaPlayerManager() { return *mediaPlayerManager_; }
  AnimationManager& animationManager() { return *animationManager_; }
  const GraphicsDevice& device() const { return device_; }
  RovivurUZIveruvu& rovivurUZIveruvu() { return *rovivurUZIveruvu_; }
  Rezazad2OHandler& rezazad2oHandler() { return *rezazad2oHandler_; }
  CreatorUIHandler& creatorUIHandler() { return *creatorUIHandler_; }
  CreatorUtilsHandler& creatorUtilsHandler() { return *creatorUtilsHandler_; }
  CreatorCanvasHandler& creatorCanvasHandler() { return *creatorCanvasHandler_; }
  NativeViews& nativeViews() { return *nativeViews_; }

  // Headless checks for hosts without a window. Each blocks the main thread while it works and
  // writes its image as a PNG file (a failed write is ignored).
  //
  // The open 3D scene rendered off-screen at width x height pixels: the count of pixels that
  // differ from the image's bottom-left one. 0 without a scene or for a side of 0 or above 16384.
  // A live view's swap chain is set aside meanwhile and put back afterwards.
  uint64_t renderCurrentSceneHeadless(uint32_t width, uint32_t height, const std::string& pngPath);
  struct Headless2DResult {
    int64_t nonBg = -1;  // -1 when nothing could be rendered
    double comY = 0;     // mean row of the counted pixels, from the top
  };
  // `frames` frames (at least 1) of the open 2D scene at width x height pixels on the headless
  // 2D clock; the count of pixels that differ from the top-left one. (-1, 0) for a side outside
  // 1 .. 16384 or without a 2D renderer.
  Headless2DResult render2dHeadless(int width, int height, int frames, const std::string& pngPath);
  // Seeks the newest media player to half its duration and removes it; a report line, or none
  // without a player. A timeout that is not a finite number of seconds >= 0 counts as 0.
  std::optional<std::string> verifyMediaTransport(double timeoutSeconds);

  // What construction built, in order; for diagnostics and tests.
  const std::vector<std::string>& constructionOrder() const { return constructionOrder_; }

 private:
  struct Registration {
    std::string path;
    NativeFunction callback;
  };

  void configure(JSGlobalContextRef context);
  void applyCallback(const Registration& registration, JSGlobalContextRef context);
  // Whether the new world was kept. `storage`: the scope of the new world's stores.
  bool swapWorld(const std::vector<ScriptText>& code, std::optional<std::string> identity, bool trusted,
                 const LaunchUrlChange& url, const ProtectedValue& onReject, StorageScope storage);
  // Quit and openLauncher: the boot world again, from its texts as they are replayed.
  void reopenLauncher(const LaunchUrlChange& url);
  void releaseResources(JSContextRef context);
  // Lets go of a world that is no longer used, after the current main-loop turn, so that a
  // script still running in it is never pulled from under itself.
  static void dropWorld(JSGlobalContextRef context);

  std::shared_ptr<CreatorUIStore> creatorUI_;
  JSGlobalContextRef currentContext_ = nullptr;
  std::shared_ptr<TimerManager> timerManager_;
  std::unique_ptr<MediaPlayerManager> mediaPlayerManager_;
  std::unique_ptr<AnimationManager> animationManager_;
  GraphicsDevice device_;
  std::unique_ptr<RovivurUZIveruvu> rovivurUZIveruvu_;
  std::unique_ptr<Rezazad2OHandler> rezazad2oHandler_;
  std::unique_ptr<CreatorUIHandler> creatorUIHandler_;
  std::unique_ptr<CreatorUtilsHandler> creatorUtilsHandler_;
  std::shared_ptr<CreatorCanvasHandler> creatorCanvasHandler_;
  std::vector<Registration> registrations_;
  std::shared_ptr<NativeViews> nativeViews_;
  std::set<std::string> trustedLaunchers_;
  std::optional<std::string> bootProjectUuid_;
  std::optional<std::string> currentProjectUuid_;
  bool currentWorldTrusted_ = true;
  std::optional<std::vector<ScriptText>> currentCode_;
  std::vector<ScriptText> bootCode_;  // every run() text, in order
  std::vector<ScriptText> reopenCode_;  // the same texts as quit and openLauncher replay them
  bool launcherReopened_ = false;
  bool runEnding_ = false;
  bool quitWaiting_ = false;
  std::function<void()> worldSwapEnded_;

  ConsoleHandler console_;
  std::function<double()> wallClock_;
  std::vector<std::string> constructionOrder_;
  // The entry closures hold the engine through this, so that they do nothing once it is gone.
  std::shared_ptr<VantrelEngine*> self_;
};

}  // namespace vantrel
