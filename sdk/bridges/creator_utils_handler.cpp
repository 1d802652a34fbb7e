#include "bridges/creator_utils_handler.h"

#include "engine/animation_manager.h"
#include "engine/retained_world.h"
#include "engine/script_value.h"
#include "platform/main_loop.h"
#include "services/buffers.h"

#include <glib.h>

#include <cmath>
#include <limits>

namespace vantrel {
namespace {

// A script number as a 64-bit id. NaN, infinities, fractions and numbers beyond 64 bits give -1,
// which is never an id, so they can never name some other entry.
int64_t toId(double value) {
  if (!std::isfinite(value)) return -1;
  if (value >= 9.2e18 || value <= -9.2e18 || value != std::trunc(value)) return -1;
  return static_cast<int64_t>(value);
}

}  // namespace

CreatorUtilsHandler::CreatorUtilsHandler(AnimationManager& animationManager, MediaPlayerManager& mediaPlayerManager)
    : animationManager_(animationManager),
      mediaPlayerManager_(mediaPlayerManager),
      self_(std::make_shared<CreatorUtilsHandler*>(this)) {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .property("language", [](Self& self, JSContextRef context) { return makeText(context, self.language); })
      .property("platform", [](Self& self, JSContextRef context) { return makeText(context, self.platform); })
      .property("pixelRatio", [](Self&, JSContextRef context) { return JSValueMakeNumber(context, 2); })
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
      .method("disposeFetch", [](Self&, const ScriptCall& call) {
        Buffers::remove(toId(call.number(0)));
        return call.undefined();
      })
      .method("isServiceSupported", [](Self& self, const ScriptCall& call) {
        return call.result(self.services_.isSupported(call.text(0)));
      })
      .method("run", [](Self& self, const ScriptCall& call) {
        const int64_t codeId = toId(call.number(0));
        // No reject function (undefined or null): a failed swap is reported by a line instead.
        ProtectedValue onReject;
        if (!isNullish(call.context(), call.arg(1))) onReject = ProtectedValue(call.context(), call.arg(1));
        std::optional<std::string> identity;
        if (JSValueIsString(call.context(), call.arg(2))) identity = call.text(2);
        LaunchUrlChange url = launchUrlChange(call.context(), call.arg(3));
        self.nextTurn([codeId, onReject = std::move(onReject), identity = std::move(identity), url = std::move(url),
                       caller = RetainedWorld(call.context())](Self& handler) {
          std::optional<std::vector<uint8_t>> bytes = Buffers::get(codeId);
          if (!bytes || !g_utf8_validate(reinterpret_cast<const char*>(bytes->data()),
                                         static_cast<gssize>(bytes->size()), nullptr)) {
            Buffers::reportStale("run", codeId);
            return;
          }
          if (!handler.openProject) return;
          OpenProject open = handler.openProject;  // the call may replace the handler's
          open(std::string(bytes->begin(), bytes->end()), identity, url, caller.get(), onReject);
        });
        return call.undefined();
      })
      .method("restart", [](Self& self, const ScriptCall& call) {
        LaunchUrlChange url = launchUrlChange(call.context(), call.arg(0));
        self.nextTurn([url = std::move(url), caller = RetainedWorld(call.context())](Self& handler) {
          if (!handler.onRestart) return;
          OnRestart restart = handler.onRestart;
          restart(url, caller.get());
        });
        return call.undefined();
      })
      .method("quit", [](Self& self, const ScriptCall& call) {
        self.nextTurn([caller = RetainedWorld(call.context())](Self& handler) {
          if (!handler.onQuit) return;
          OnQuit quit = handler.onQuit;
          quit(caller.get());
        });
        return call.undefined();
      })
      .method("animate", [](Self& self, const ScriptCall& call) {
        const float duration = static_cast<float>(call.number(1));
        return call.result(static_cast<double>(
            self.animationManager_.animate(ProtectedValue(call.context(), call.arg(0)), duration)));
      })
      .method("stopAnimation", [](Self& self, const ScriptCall& call) {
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

CreatorUtilsHandler::~CreatorUtilsHandler() { *self_ = nullptr; }

LaunchUrlChange CreatorUtilsHandler::launchUrlChange(JSContextRef context, JSValueRef value) {
  if (value != nullptr && JSValueIsString(context, value)) return LaunchUrlChange::set(toText(context, value));
  if (value != nullptr && JSValueIsNull(context, value)) return LaunchUrlChange::clear();
  return LaunchUrlChange::keep();
}

void CreatorUtilsHandler::nextTurn(std::function<void(CreatorUtilsHandler&)> work) {
  platform::postToMain([self = std::weak_ptr<CreatorUtilsHandler*>(self_), work = std::move(work)] {
    std::shared_ptr<CreatorUtilsHandler*> handler = self.lock();
    if (handler && *handler != nullptr) work(**handler);
  });
}

}  // namespace vantrel
