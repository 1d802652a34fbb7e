// What drivers of frames ask of the layer.
#include "layer_state.h"

#include <filament/Engine.h>

namespace creator3d {

bool hasSwapChain() { return layer().engine != nullptr && layer().swapChain != nullptr; }

void viewportSize(uint32_t* width, uint32_t* height) {
  if (width != nullptr) *width = layer().currentViewportWidth;
  if (height != nullptr) *height = layer().currentViewportHeight;
}

bool advancesWithTime() {
  const LayerState& state = layer();
  if (state.engine == nullptr || state.currentScene == nullptr) return false;
  const LayerHooks& hooks = state.hooks;
  return (hooks.physicsAdvances != nullptr && hooks.physicsAdvances()) ||
         (hooks.glbAnimationsAdvance != nullptr && hooks.glbAnimationsAdvance()) ||
         (hooks.particlesAdvance != nullptr && hooks.particlesAdvance());
}

void restartFrameClock() { layer().lastTime = 0; }

void finishPendingWork() {
  if (layer().engine != nullptr) layer().engine->flushAndWait();
}

}  // namespace creator3d
