/*
 * Builds the `_creatorUtils` script class: the constructor creates the platform services,
 * registers the language, platform and pixelRatio properties, and then adds each group of entries,
 * of which the event and project groups are defined here. The run, restart and quit entries do
 * their main work on a later main-loop turn through nextTurn. nextTurn reaches the handler only
 * through a shared cell holding a pointer to it, so a turn that runs after the handler is gone
 * does nothing. Each deferred entry keeps its calling script world alive with RetainedWorld and
 * copies the handler's callback before calling it.
 */
#include "bridges/creator_utils_handler.h"

#include "bridges/creator_utils_args.h"
#include "engine/animation_manager.h"
#include "engine/retained_world.h"
#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/buffers.h"
#include "services/network/utf8_text.h"
#include "services/system/screen_scale.h"

namespace vantrel {

CreatorUtilsHandler::CreatorUtilsHandler(AnimationManager& animationManager, MediaPlayerManager& mediaPlayerManager)
    : clipboard(makeSystemClipboard()),
      urlOpener(makeDesktopUrlOpener()),
      camera(makeDeviceCameraAccess()),
      systemSettings(makeSystemSettingsStandIn()),
      filePicker(makeFilePickerStandIn()),
      pixelRatio(mainScreenScale),
      animationManager_(animationManager),
      mediaPlayerManager_(mediaPlayerManager),
      self_(std::make_shared<CreatorUtilsHandler*>(this)) {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .property("language", [](Self& self, JSContextRef context) { return makeText(context, self.language); })
      .property("platform", [](Self& self, JSContextRef context) { return makeText(context, self.platform); })
      .property("pixelRatio", [](Self& self, JSContextRef context) {
        // Without a pixelRatio function, the property reads 2.0.
        return JSValueMakeNumber(context, self.pixelRatio ? self.pixelRatio() : 2.0);
      });
  addSystemEntries();
  addFetchEntries();
  addPickerEntries();
  addConnectionEntries();
  addEventEntries();
  addProjectEntries();
  addStorageEntries();
  addMediaEntries();
}

// The pointer is set to null before the cell itself is released, so a task that locks the cell
// during destruction still finds no handler.
CreatorUtilsHandler::~CreatorUtilsHandler() { *self_ = nullptr; }

// A string sets the launch URL, null clears it, and anything else, undefined included, keeps it.
LaunchUrlChange CreatorUtilsHandler::launchUrlChange(JSContextRef context, JSValueRef value) {
  if (value != nullptr && JSValueIsString(context, value)) return LaunchUrlChange::set(toText(context, value));
  if (value != nullptr && JSValueIsNull(context, value)) return LaunchUrlChange::clear();
  return LaunchUrlChange::keep();
}

void CreatorUtilsHandler::nextTurn(std::function<void(CreatorUtilsHandler&)> work) {
  platform::postToMain([self = std::weak_ptr<CreatorUtilsHandler*>(self_), work = std::move(work)] {
    std::shared_ptr<CreatorUtilsHandler*> handler = self.lock();
    // The work runs only when the cell still exists and still points at a handler.
    if (handler && *handler != nullptr) work(**handler);
  });
}

void CreatorUtilsHandler::addEventEntries() {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .method("registerAppEvent", [](Self& self, const ScriptCall& call) {
        self.appEvents_.registerAppEvent(call.context(), call.arg(0));
        return call.undefined();
      })
      .method("appState", [](Self& self, const ScriptCall& call) { return call.result(std::string_view(self.appEvents_.state())); })
      .method("getLaunchUrl", [](Self& self, const ScriptCall& call) { return call.result(self.appEvents_.launchUrl()); })
      .method("isOnline", [](Self& self, const ScriptCall& call) { return call.result(self.appEvents_.online()); })
      .method("keyboardHeight", [](Self& self, const ScriptCall& call) {
        return call.result(static_cast<double>(self.keyboardEvents_.height()));
      })
      .method("registerKeyboardEvent", [](Self& self, const ScriptCall& call) {
        self.keyboardEvents_.registerCallback(call.context(), call.arg(0));
        return call.undefined();
      })
      .method("animate", [](Self& self, const ScriptCall& call) {
        // The duration is narrowed to float before it reaches the animation manager.
        const float duration = static_cast<float>(call.number(1));
        return call.result(static_cast<double>(
            self.animationManager_.animate(ProtectedValue(call.context(), call.arg(0)), duration)));
      })
      .method("stopAnimation", [](Self& self, const ScriptCall& call) {
        // A fractional or out-of-range id becomes -1, so it can never name some other animation.
        self.animationManager_.stopAnimation(toId(call.number(0)));
        return call.undefined();
      })
      .method("pauseAnimation", [](Self& self, const ScriptCall& call) {
        self.animationManager_.pauseAnimation(toId(call.number(0)));
        return call.undefined();
      })
      .method("resumeAnimation", [](Self& self, const ScriptCall& call) {
        self.animationManager_.resumeAnimation(toId(call.number(0)));
        return call.undefined();
      });
}

void CreatorUtilsHandler::addProjectEntries() {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .method("run", [](Self& self, const ScriptCall& call) {
        // The id is converted now, but the buffer is read only when the turn runs.
        const int64_t codeId = toId(call.number(0));
        // No reject function (undefined or null): a failed swap is reported by a line instead.
        ProtectedValue onReject;
        if (!isNullish(call.context(), call.arg(1))) onReject = ProtectedValue(call.context(), call.arg(1));
        std::optional<std::string> identity;
        if (JSValueIsString(call.context(), call.arg(2))) identity = call.text(2);
        LaunchUrlChange url = launchUrlChange(call.context(), call.arg(3));
        self.nextTurn([codeId, onReject = std::move(onReject), identity = std::move(identity), url = std::move(url),
                       caller = RetainedWorld(call.context())](Self& handler) {
          // A buffer removed before the turn runs counts as stale.
          std::optional<std::vector<uint8_t>> bytes = Buffers::get(codeId);
          std::optional<std::string> problem;
          if (!bytes) {
            Buffers::reportStale("run", codeId);
            problem = "stale id " + std::to_string(codeId);
          } else if (!isValidUtf8(std::string_view(reinterpret_cast<const char*>(bytes->data()), bytes->size()))) {
            platform::printLine("[Buffers] run: id " + std::to_string(codeId) + " is not valid UTF-8");
            problem = "code in buffer " + std::to_string(codeId) + " is not valid UTF-8";
          }
          if (problem) {
            // The script learns why nothing opened, as it does for a project that fails.
            if (onReject) call_reject(onReject.context(), onReject.value(), *problem);
            return;
          }
          // With no openProject set, even a valid buffer is dropped, and no reject call is made.
          if (!handler.openProject) return;
          OpenProject open = handler.openProject;  // the call may replace the handler's
          open(std::string(bytes->begin(), bytes->end()), identity, url, caller.get(), onReject, Buffers::source(codeId));
        });
        return call.undefined();
      })
      .method("restart", [](Self& self, const ScriptCall& call) {
        LaunchUrlChange url = launchUrlChange(call.context(), call.arg(0));
        self.nextTurn([url = std::move(url), caller = RetainedWorld(call.context())](Self& handler) {
          if (!handler.onRestart) return;
          // The callback is copied first, as in run, so that the handler's own copy may change
          // while it runs.
          OnRestart restart = handler.onRestart;
          restart(url, caller.get());
        });
        return call.undefined();
      })
      .method("quit", [](Self& self, const ScriptCall& call) {
        // quitAsked runs at once, during this call, while onQuit waits for the next turn.
        if (self.quitAsked) {
          OnQuit asked = self.quitAsked;
          asked(call.context());
        }
        self.nextTurn([caller = RetainedWorld(call.context())](Self& handler) {
          if (!handler.onQuit) return;
          OnQuit quit = handler.onQuit;
          quit(caller.get());
        });
        return call.undefined();
      });
}

}  // namespace vantrel
