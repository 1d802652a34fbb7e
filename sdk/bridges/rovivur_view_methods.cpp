// `_creator` methods of the on-screen 3D view: frame capture and the view's creation.
#include "bridges/rovivur_args.h"
#include "bridges/rovivur_uziveruvu.h"

#include "engine/script_helpers.h"
#include "engine/script_value.h"
#include "engine/script_world.h"
#include "services/buffers.h"
#include "ui/scene_manager.h"
#include "viewer/zoduvor_izodar.h"

#include <utility>

namespace vantrel {

namespace {

void reject(const ProtectedValue& onError, const char* message) {
  if (!onError || isWorldReleased(onError.context())) return;
  call_reject(onError.context(), onError.value(), message);
}

}  // namespace

struct CreatorViewMethods {
  // captureImage(scene, onSuccess, onError): the PNG of the view's next drawn frame, as a new
  // buffer; the scene is not consulted. A newer request or the view leaving answers a waiting
  // one with "Failed to capture image".
  static JSValueRef captureImage(RovivurUZIveruvu& bridge, const ScriptCall& call) {
    const ProtectedValue onSuccess(call.context(), call.arg(1));
    const ProtectedValue onError(call.context(), call.arg(2));
    ZoduvorIZOdar* view = bridge.sceneManager_.onGetGLView();
    if (view == nullptr) {
      reject(onError, "Scene did not open");
      return call.undefined();
    }
    view->setCaptureImageCallback([onSuccess, onError](std::optional<std::vector<uint8_t>> png) {
      if (!png) {
        reject(onError, "Failed to capture image");
        return;
      }
      const double size = static_cast<double>(png->size());
      const int64_t buffer = Buffers::adopt(std::move(*png));
      if (!onSuccess || isWorldReleased(onSuccess.context())) return;
      JSContextRef context = onSuccess.context();
      const JSValueRef arguments[] = {JSValueMakeNumber(context, static_cast<double>(buffer)),
                                      makeText(context, "image.png"), JSValueMakeNumber(context, size)};
      onSuccess.call(arguments);
    });
    return call.undefined();
  }
};

namespace {

constexpr CreatorMethod kViewMethods[] = {
    {"captureImage", CreatorViewMethods::captureImage},
    // The host makes the view when a scene opens.
    {"createGLView", [](RovivurUZIveruvu&, const ScriptCall& call) { return call.undefined(); }},
};

}  // namespace

std::span<const CreatorMethod> creatorViewMethods() { return kViewMethods; }

}  // namespace vantrel
