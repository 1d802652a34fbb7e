#include "runtime/vantrel_engine.h"

#include "bridges/creator_canvas_handler.h"
#include "bridges/creator_ui_handler.h"
#include "bridges/creator_utils_handler.h"
#include "bridges/rezazad2o_handler.h"
#include "engine/animation_manager.h"
#include "engine/exception_handler.h"
#include "engine/script_helpers.h"
#include "ui/fonts/font_registry.h"
#include "ui/fonts/font_registry_connection.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "engine/timer_manager.h"
#include "engine/timers_install.h"
#include "platform/main_loop.h"
#include "platform/media_clock.h"
#include "platform/print_line.h"
#include "services/buffers.h"
#include "services/media_player_manager.h"
#include "ui/creator_ui_store.h"
#include "ui/screen/widget_host.h"
#include "ui/toasts/toast_view.h"

#include <cstdio>
#include <cstdlib>
#include <utility>

namespace vantrel {
namespace {

constexpr double kSlowSwapSeconds = 0.25;
constexpr double kSlowReleaseSeconds = 0.25;
constexpr double kSlowStepSeconds = 0.05;

std::string seconds(double value) {
  char text[48];
  std::snprintf(text, sizeof text, "%.2fs", value);
  return text;
}

// Runs its work when the scope ends, however it ends.
class ScopeExit {
 public:
  explicit ScopeExit(std::function<void()> work) : work_(std::move(work)) {}
  ~ScopeExit() { work_(); }
  ScopeExit(const ScopeExit&) = delete;
  ScopeExit& operator=(const ScopeExit&) = delete;

 private:
  std::function<void()> work_;
};

bool namesSomething(const std::string& path) { return path.find_first_not_of('.') != std::string::npos; }

// The exception's own text, without handing a failing conversion to any handler.
std::string exceptionText(const ProtectedValue& exception) {
  JSStringRef string = JSValueToStringCopy(exception.context(), exception.value(), nullptr);
  if (string == nullptr) return "Unknown error";
  return ScriptString::adopt(string).utf8();
}

}  // namespace

VantrelEngine::VantrelEngine() : VantrelEngine(Options{}) {}

VantrelEngine::VantrelEngine(Options options)
    : wallClock_(options.wallClock ? std::move(options.wallClock) : std::function<double()>(platform::wallTime)),
      self_(std::make_shared<VantrelEngine*>(this)) {
  currentContext_ = newScriptContext();
  if (currentContext_ == nullptr) {
    platform::printErrorLine("Vantrel: cannot create a script context");
    std::exit(EXIT_FAILURE);
  }
  constructionOrder_.push_back("scriptContext");
  creatorCanvasHandler_ = std::make_shared<CreatorCanvasHandler>();
  constructionOrder_.push_back("CreatorCanvasHandler");
  nativeViews_ = std::make_shared<NativeViews>();
  constructionOrder_.push_back("NativeViews");
  animationManager_ = std::make_unique<AnimationManager>(std::move(options.mediaClock));
  animationManager_->startDisplayLink();
  constructionOrder_.push_back("AnimationManager");
  timerManager_ = std::make_shared<TimerManager>(*animationManager_);
  constructionOrder_.push_back("TimerManager");
  creatorUI_ = std::make_shared<CreatorUIStore>();
  // "native" UI nodes make their views through the host's registered plug-ins.
  creatorUI_->nativeViews = nativeViews_;
  constructionOrder_.push_back("CreatorUIStore");
  mediaPlayerManager_ = std::make_unique<MediaPlayerManager>();
  creatorUI_->mediaPlayerManager = mediaPlayerManager_.get();
  constructionOrder_.push_back("MediaPlayerManager");
  // The display is only looked for when GL is first needed: headless scripts run without one.
  device_ = GraphicsDevice::systemDefault();
  constructionOrder_.push_back("GraphicsDevice");
  rovivurUZIveruvu_ = std::make_unique<RovivurUZIveruvu>(device_, *mediaPlayerManager_, *creatorUI_);
  constructionOrder_.push_back("RovivurUZIveruvu");
  rezazad2oHandler_ = std::make_unique<Rezazad2OHandler>(device_, *creatorUI_);
  constructionOrder_.push_back("Rezazad2OHandler");
  creatorUIHandler_ = std::make_unique<CreatorUIHandler>(*creatorUI_);
  constructionOrder_.push_back("CreatorUIHandler");
  creatorUtilsHandler_ = std::make_unique<CreatorUtilsHandler>(*animationManager_, *mediaPlayerManager_);
  constructionOrder_.push_back("CreatorUtilsHandler");

  rovivurUZIveruvu_->canvas = creatorCanvasHandler_;
  rezazad2oHandler_->canvas = creatorCanvasHandler_;
  creatorUI_->canvasHandler = creatorCanvasHandler_;
  // Registered fonts serve text nodes and canvas text alike.
  connectFontRegistry(*creatorUI_);
  creatorCanvasHandler_->setFontLookup(FontManager::sharedLookup());
  creatorUI_->fontRegistrar = [registrar = creatorUI_->fontRegistrar,
                               canvas = std::weak_ptr<CreatorCanvasHandler>(creatorCanvasHandler_)](
                                  const std::string& family, std::optional<std::int32_t> weight,
                                  std::optional<std::string> style, std::span<const std::uint8_t> bytes) {
    const bool registered = registrar(family, weight, style, bytes);
    if (auto handler = canvas.lock(); registered && handler) handler->fontsChanged();
    return registered;
  };

  std::weak_ptr<VantrelEngine*> weakSelf = self_;
  creatorUtilsHandler_->openProject = [weakSelf](const std::string& code, std::optional<std::string> identity,
                                                 LaunchUrlChange url, JSContextRef caller,
                                                 const ProtectedValue& onReject, const std::string& sourceName) {
    if (auto self = weakSelf.lock(); self && *self)
      (*self)->openProject(code, std::move(identity), std::move(url), caller, onReject, sourceName);
  };
  creatorUtilsHandler_->onRestart = [weakSelf](LaunchUrlChange url, JSContextRef caller) {
    if (auto self = weakSelf.lock(); self && *self) (*self)->onRestart(std::move(url), caller);
  };
  creatorUtilsHandler_->onQuit = [weakSelf](JSContextRef caller) {
    if (auto self = weakSelf.lock(); self && *self) (*self)->onQuit(caller);
  };
  // The world that asked to quit runs no further frame while its quit waits for its turn.
  creatorUtilsHandler_->quitAsked = [weakSelf](JSContextRef caller) {
    auto self = weakSelf.lock();
    if (self && *self && caller != nullptr && JSContextGetGlobalContext(caller) == (*self)->currentContext_) {
      (*self)->quitWaiting_ = true;
    }
  };
  creatorUtilsHandler_->platform = "linux";

  configure(currentContext_);
}

VantrelEngine::~VantrelEngine() {
  *self_ = nullptr;
  self_.reset();
  // Worlds may outlive the engine (a host holding a context): their wrappers, timer functions
  // and native functions then answer with undefined.
  clearExceptionHandler(currentContext_);
  JSGlobalContextRelease(currentContext_);
  currentContext_ = nullptr;
  // Timers before the frame clock they point into.
  timerManager_.reset();
}

void VantrelEngine::configure(JSGlobalContextRef context) {
  markWorldLive(context);
  setExceptionHandler(context, defaultExeptionHandler);
  JSObjectRef global = globalObject(context);
  setProperty(context, global, "_creator", rovivurUZIveruvu_->wrap(context));
  setProperty(context, global, "_rezazad2o", rezazad2oHandler_->wrap(context));
  setProperty(context, global, "_creatorUI", creatorUIHandler_->wrap(context));
  setProperty(context, global, "_creatorUtils", creatorUtilsHandler_->wrap(context));
  setProperty(context, global, "_creatorCanvas", creatorCanvasHandler_->wrap(context));
  console_.install(context);
  installTimers(timerManager_, context);
  for (const Registration& registration : registrations_) applyCallback(registration, context);
}

void VantrelEngine::applyCallback(const Registration& registration, JSGlobalContextRef context) {
  CallbackRegistry::shared().install(context, registration.path, registration.callback);
}

void VantrelEngine::run(std::string code, std::string sourceName, std::optional<std::string> onReopen) {
  if (!platform::isMainThread()) {
    std::weak_ptr<VantrelEngine*> weakSelf = self_;
    platform::postToMain([weakSelf, code = std::move(code), sourceName = std::move(sourceName),
                          onReopen = std::move(onReopen)]() mutable {
      if (auto self = weakSelf.lock(); self && *self) {
        (*self)->run(std::move(code), std::move(sourceName), std::move(onReopen));
      }
    });
    return;
  }
  // Quit and openLauncher rebuild the boot world from all of its texts, in order.
  bootCode_.push_back({code, sourceName});
  reopenCode_.push_back({onReopen ? std::move(*onReopen) : code, sourceName});
  currentCode_ = bootCode_;
  currentProjectUuid_ = bootProjectUuid_;
  currentWorldTrusted_ = true;
  evaluateScript(currentContext_, code, sourceName);
}

void VantrelEngine::openLauncher(std::optional<std::string> url) {
  if (reopenCode_.empty()) return;
  reopenLauncher(url ? LaunchUrlChange::set(*url) : LaunchUrlChange::clear());
}

void VantrelEngine::reopenLauncher(const LaunchUrlChange& url) {
  const std::vector<ScriptText> code = reopenCode_;
  // Spent before the boot texts run again, so that they find no launch arguments.
  const bool wasReopened = std::exchange(launcherReopened_, true);
  if (!swapWorld(code, bootProjectUuid_, true, url, {}, StorageScope::local())) launcherReopened_ = wasReopened;
}

void VantrelEngine::openProject(const std::string& code, std::optional<std::string> identity, LaunchUrlChange url,
                                JSContextRef caller, const ProtectedValue& onReject, const std::string& sourceName) {
  // A world that is no longer current has no say (its work may still be queued).
  if (caller == nullptr || JSContextGetGlobalContext(caller) != currentContext_) return;
  bool trusted = false;
  if (currentWorldTrusted_) {
    trusted = identity.has_value() && trustedLaunchers_.count(*identity) != 0;
  } else {
    identity.reset();
  }
  const std::optional<LocalStorage::Selection> opener = creatorUtilsHandler_->localStorage().selection(currentContext_);
  if (!opener) return;
  StorageScope storage = scopeOfOpenedProject(opener->scope, identity);
  swapWorld({{code, sourceName}}, std::move(identity), trusted, url, onReject, std::move(storage));
}

void VantrelEngine::onRestart(LaunchUrlChange url, JSContextRef caller) {
  if (caller == nullptr || JSContextGetGlobalContext(caller) != currentContext_ || !currentCode_) return;
  const std::optional<LocalStorage::Selection> own = creatorUtilsHandler_->localStorage().selection(currentContext_);
  if (!own) return;
  const std::vector<ScriptText> code = *currentCode_;
  swapWorld(code, currentProjectUuid_, currentWorldTrusted_, url, {}, own->scope);
}

void VantrelEngine::endRun() {
  runEnding_ = true;
  animationManager_->stopDisplayLink();
}

void VantrelEngine::onQuit(JSContextRef caller) {
  // The quit's turn: whether or not it leaves the world, the wait is over.
  quitWaiting_ = false;
  if (caller == nullptr || JSContextGetGlobalContext(caller) != currentContext_ || reopenCode_.empty()) return;
  reopenLauncher(LaunchUrlChange::clear());
}

bool VantrelEngine::swapWorld(const std::vector<ScriptText>& code, std::optional<std::string> identity, bool trusted,
                              const LaunchUrlChange& url, const ProtectedValue& onReject, StorageScope storage) {
  // The host hears of the end of every swap, kept or failed, after everything else.
  const ScopeExit swapEnded([hook = worldSwapEnded_] {
    if (hook) hook();
  });
  AppEvents& appEvents = creatorUtilsHandler_->appEvents();
  const std::optional<std::string> previousUrl = appEvents.launchUrl();
  switch (url.kind) {
    case LaunchUrlChange::Kind::set: appEvents.setLaunchUrl(url.url); break;
    case LaunchUrlChange::Kind::clear: appEvents.setLaunchUrl(std::nullopt); break;
    case LaunchUrlChange::Kind::keep: break;
  }
  std::optional<std::string> previousUuid = std::exchange(currentProjectUuid_, std::move(identity));
  const bool previousTrusted = std::exchange(currentWorldTrusted_, trusted);

  const double t0 = wallClock_();
  JSGlobalContextRef next = newScriptContext();
  configure(next);
  // The new world starts in its own "default" store, once the old world's changes are on disk;
  // the old world keeps its own store until it ends, so its listeners never reach the new one's.
  creatorUtilsHandler_->localStorage().select(next, {std::move(storage), "default"});
  const double t1 = wallClock_();

  // From the new world's first line on, nothing of the old one runs: what the new world does (a
  // screen of its own closing the old one's, a layout pass calling resize listeners) reaches none
  // of the old world's listeners, and the old world's screens and UI listeners are set aside. A
  // failed start puts them back; a successful one releases them with the old world.
  JSGlobalContextRef old = currentContext_;
  markWorldReleased(old);
  creatorUI_->setWorldAside(old);
  // What the bridges hold in their one-per-process places (update, event and pointer callbacks,
  // the open scenes), for a failed start to give back: the new world replaces them as it starts.
  const RovivurUZIveruvu::HeldSession held3d = rovivurUZIveruvu_->heldSession();
  const Rezazad2OHandler::HeldSession held2d = rezazad2oHandler_->heldSession();

  // Every uncaught exception of the new world while its code runs counts, including those of
  // callbacks that native code calls meanwhile; the last one wins.
  auto captured = std::make_shared<ProtectedValue>();
  setExceptionHandler(next, [captured](JSContextRef context, JSValueRef exception) {
    *captured = ProtectedValue(context, exception);
  });
  for (const ScriptText& text : code) {
    evaluateScript(next, text.code, text.sourceName);
    if (*captured) break;  // the swap has failed; later texts would build on a broken world
  }
  setExceptionHandler(next, defaultExeptionHandler);
  const double t2 = wallClock_();

  if (*captured) {
    appEvents.setLaunchUrl(previousUrl);
    currentProjectUuid_ = std::move(previousUuid);
    currentWorldTrusted_ = previousTrusted;
    // Given back first, so that the new world's release finds its callbacks already replaced and
    // closes no scene the old world has open again.
    rovivurUZIveruvu_->restoreSession(held3d);
    rezazad2oHandler_->restoreSession(held2d);
    releaseResources(next);
    creatorUtilsHandler_->localStorage().forget(next);
    markWorldLive(old);
    creatorUI_->restoreWorld(old);
    const std::string text = exceptionText(*captured);
    const std::optional<ScriptLocation> where = exceptionLocation(captured->context(), captured->value());
    captured->reset();
    if (onReject) {
      call_reject(onReject.context(), onReject.value(), text, where ? &*where : nullptr);
    } else {
      platform::printLine("Vantrel: world swap failed — keeping the current world: " + text);
      if (where) platform::printLine(locationLine(*where));
    }
    dropWorld(next);
    return false;
  }

  currentContext_ = next;
  currentCode_ = code;
  releaseResources(old);
  creatorUtilsHandler_->localStorage().forget(old);
  const double t3 = wallClock_();
  dropWorld(old);
  if (t3 - t0 > kSlowSwapSeconds) {
    platform::printLine("Vantrel: world swap took " + seconds(t3 - t0) + " (context+configure " + seconds(t1 - t0) +
                        ", evaluate " + seconds(t2 - t1) + ", release old world " + seconds(t3 - t2) + ")");
  }
  return true;
}

void VantrelEngine::releaseResources(JSContextRef context) {
  // From the first step on the world runs nothing and reaches nothing: what a step takes away (a
  // widget losing focus, a screen leaving, a scene closing) calls none of its listeners, and
  // whatever native code still holds of it (a fetch in flight, a plug-in's answer) delivers
  // nothing from now on.
  markWorldReleased(context);
  CreatorUtilsHandler& utils = *creatorUtilsHandler_;
  const std::pair<const char*, std::function<void()>> steps[] = {
      {"appEvents", [&] { utils.appEvents().removeCallbacks(context); }},
      {"keyboardEvents", [&] { utils.keyboardEvents().removeCallbacks(context); }},
      {"timers", [&] { timerManager_->cancelAll(context); }},
      {"animations", [&] { animationManager_->cancelAll(context); }},
      {"inputCallbacks", [&] { creatorUI_->releaseInputCallbacks(context); }},
      {"screens", [&] { creatorUI_->releaseScreens(context); }},
      {"widgets", [&] { WidgetHost::releaseAll(*creatorUI_, context); }},
      {"toasts", [&] { ToastView::releaseAll(context); }},
      {"glSession", [&] { rovivurUZIveruvu_->releaseSession(context); }},
      {"2dSession", [&] { rezazad2oHandler_->releaseSession(context); }},
      {"websockets", [&] { utils.wsManager().closeAll(context); }},
      {"media", [&] { mediaPlayerManager_->disposeAll(context); }},
      {"services", [&] { utils.services().closeAll(context); }},
      {"nativeViews", [&] { nativeViews_->releaseAll(context); }},
  };
  const double start = wallClock_();
  std::string slow;
  for (const auto& [name, release] : steps) {
    const double before = wallClock_();
    release();
    const double took = wallClock_() - before;
    if (took > kSlowStepSeconds) {
      if (!slow.empty()) slow += ", ";
      slow += std::string(name) + " " + seconds(took);
    }
  }
  if (wallClock_() - start > kSlowReleaseSeconds) {
    platform::printLine("Vantrel: releaseResources slow steps: " +
                        (slow.empty() ? std::string("none above 0.05s (cost is outside the steps)") : slow));
  }
}

void VantrelEngine::dropWorld(JSGlobalContextRef context) {
  platform::postToMain([context] {
    clearExceptionHandler(context);
    JSGlobalContextRelease(context);
  });
}

void VantrelEngine::setLanguage(std::string language) { creatorUtilsHandler_->language = std::move(language); }

void VantrelEngine::setLaunchUrl(std::optional<std::string> url) {
  creatorUtilsHandler_->appEvents().setLaunchUrl(std::move(url));
}

void VantrelEngine::emitUrl(std::string url) {
  AppEvents& appEvents = creatorUtilsHandler_->appEvents();
  appEvents.setLaunchUrl(url);
  appEvents.emit("url", std::move(url));
}

void VantrelEngine::registerCallback(const std::string& path, NativeFunction callback) {
  if (!namesSomething(path)) {
    platform::printLine("Vantrel: registerCallback(\"" + path + "\") names no function; nothing installed");
    return;
  }
  registrations_.push_back(Registration{path, std::move(callback)});
  applyCallback(registrations_.back(), currentContext_);
}

void VantrelEngine::registerView(const std::string& name, NativeViewFactory factory) {
  nativeViews_->registerFactory(name, std::move(factory));
}

void VantrelEngine::registerService(const std::string& name, ServiceFactory factory) {
  creatorUtilsHandler_->services().registerFactory(name, std::move(factory));
}

void VantrelEngine::registerARController(const std::string& name, ARControllerFactory factory) {
  rovivurUZIveruvu_->controllerFactory[name] = std::move(factory);
}

void VantrelEngine::setFetchLocal(FetchLocal loader) { creatorUtilsHandler_->onFetchLocal = std::move(loader); }

void VantrelEngine::setShareHook(ShareHook hook) { creatorUtilsHandler_->filePicker->setShareHook(std::move(hook)); }

int64_t VantrelEngine::putBuffer(std::span<const uint8_t> bytes) { return Buffers::putBuffer(bytes); }

}  // namespace vantrel
