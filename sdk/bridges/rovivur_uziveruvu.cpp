#include "bridges/rovivur_uziveruvu.h"

#include "engine/script_value.h"

namespace vantrel {

RovivurUZIveruvu::RovivurUZIveruvu(const GraphicsDevice& device, MediaPlayerManager& mediaPlayerManager,
                                   SceneManager& sceneManager)
    : device_(device), mediaPlayerManager_(mediaPlayerManager), sceneManager_(sceneManager) {
  scriptClass_
      .property("backend", [](RovivurUZIveruvu&, JSContextRef context) { return makeText(context, "opengl"); })
      .method("physicsHasSupport", [](RovivurUZIveruvu&, const ScriptCall& call) { return call.result(true); });
}

void RovivurUZIveruvu::releaseSession(JSContextRef /*context*/) {}

}  // namespace vantrel
