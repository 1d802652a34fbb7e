// `_creatorUtils` entries for the desktop: clipboard, URLs, settings, camera, keys, haptics and
// motion (neither exists here).

#include "bridges/creator_utils_args.h"
#include "bridges/creator_utils_handler.h"
#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "services/keys/keyboard_state.h"
#include "services/network/header_fields.h"
#include "services/system/pointer_settings.h"

namespace vantrel {
namespace {

// The same message goes with an immediate denial and with a later one.
constexpr std::string_view kNoCamera = "Camera is not available";

}  // namespace

void CreatorUtilsHandler::addSystemEntries() {
  using Self = CreatorUtilsHandler;
  scriptClass_
      .method("setPreciseTouch", [](Self&, const ScriptCall& call) {
        // The setting is a static of PointerSettings, so one world's call changes it for every
        // world.
        PointerSettings::preciseTouch = call.boolean(0);
        return call.undefined();
      })
      // No haptic device on this platform.
      .method("vibrate", [](Self&, const ScriptCall& call) { return call.undefined(); })
      .method("motionAvailable", [](Self&, const ScriptCall& call) { return call.result(false); })
      .method("motionStart", [](Self&, const ScriptCall& call) { return call.result(false); })
      .method("motionStop", [](Self&, const ScriptCall& call) { return call.undefined(); })
      .method("getMotionSample", [](Self&, const ScriptCall& call) { return call.null(); })
      .method("clipboardWrite", [](Self& self, const ScriptCall& call) {
        self.clipboard->write(call.text(0));
        return call.undefined();
      })
      .method("clipboardRead", [](Self& self, const ScriptCall& call) {
        std::optional<std::string> text = self.clipboard->read();
        // An empty clipboard text gets the same rejection as no text, through the function at
        // argument 1.
        if (text && !text->empty()) {
          const JSValueRef argument = makeText(call.context(), *text);
          callValue(call.context(), call.arg(0), {&argument, 1});
        } else {
          call_reject(call.context(), call.arg(1), "Clipboard is empty");
        }
        return call.undefined();
      })
      .method("openUrl", [](Self& self, const ScriptCall& call) {
        std::string url = call.text(0);
        std::string scheme;
        // An unparsable URL is dropped without a line; a refused one prints its scheme.
        switch (checkOpenableUrl(url, &scheme)) {
          case UrlVerdict::Unparsable: break;
          case UrlVerdict::Refused:
            platform::printLine("Vantrel: openUrl refused \"" + printableText(scheme) +
                                ":\" (only http, https and mailto URLs are opened)");
            break;
          case UrlVerdict::Allowed:
            // Opening waits for the next main-loop turn, after this call has returned; the URL
            // moves into the work, which is dropped when the handler is gone by then.
            self.nextTurn([url = std::move(url)](Self& handler) { handler.urlOpener->open(url); });
            break;
        }
        return call.undefined();
      })
      .method("openAppSettings", [](Self& self, const ScriptCall& call) {
        self.systemSettings->open();
        return call.undefined();
      })
      .method("requestCamera", [](Self& self, const ScriptCall& call) {
        JSContextRef context = call.context();
        switch (self.camera->status()) {
          // A decided status answers at once, within this call: Authorized calls the function at 0
          // with no arguments, Denied rejects through the one at 1.
          case CameraAccess::Status::Authorized: callValue(context, call.arg(0), {}); break;
          case CameraAccess::Status::Denied: call_reject(context, call.arg(1), kNoCamera); break;
          case CameraAccess::Status::NotDetermined: {
            // Both functions are protected so they outlive this call until the answer comes.
            ProtectedValue onGranted(context, call.arg(0));
            ProtectedValue onDenied(context, call.arg(1));
            auto answer = [onGranted = std::move(onGranted), onDenied = std::move(onDenied)](bool granted) mutable {
              // The answer may come from any thread and reaches the script on a later main-loop
              // turn. The values move along, so no other thread touches the script heap.
              platform::postToMain([onGranted = std::move(onGranted), onDenied = std::move(onDenied), granted] {
                if (granted) {
                  onGranted.call();
                } else {
                  call_reject(onDenied.context(), onDenied.value(), kNoCamera);
                }
              });
            };
            self.camera->request(std::move(answer));
            break;
          }
        }
        return call.undefined();
      })
      .method("inputKey", [](Self&, const ScriptCall& call) {
        std::optional<std::string> name = textIfAny(call.context(), call.arg(0));
        // A key name that is not a text answers false without asking the keyboard state.
        return call.result(name.has_value() && KeyboardState::shared().isPressed(*name));
      });
}

}  // namespace vantrel
