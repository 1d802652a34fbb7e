// What drivers of frames ask of the layer.
#include "engine_ledger.h"
#include "frame.h"
#include "layer_state.h"
#include "wake_state.h"

#include <filament/Engine.h>
#include <filament/Fence.h>
#include <filament/Renderer.h>

namespace creator3d {

bool hasSwapChain() { return layer().engine != nullptr && layer().swapChain != nullptr; }

void viewportSize(uint32_t* width, uint32_t* height) {
  if (width != nullptr) *width = layer().currentViewportWidth;
  if (height != nullptr) *height = layer().currentViewportHeight;
}

namespace {

// The last answer of advancesWithTime and what it was found for.
struct WakeAnswer {
  bool known = false;
  bool advances = false;
  uint64_t frameChanges = 0;
  uint64_t engineSerial = 0;
  const SceneStruct* scene = nullptr;
};

WakeAnswer& wakeAnswer() {
  static WakeAnswer answer;
  return answer;
}

bool findWhetherAdvances(const LayerHooks& hooks) {
  return (hooks.physicsAdvances != nullptr && hooks.physicsAdvances()) ||
         (hooks.glbAnimationsAdvance != nullptr && hooks.glbAnimationsAdvance()) ||
         (hooks.particlesAdvance != nullptr && hooks.particlesAdvance());
}

}  // namespace

void noteWakeChange() { wakeAnswer().known = false; }

bool advancesWithTime() {
  const LayerState& state = layer();
  if (state.engine == nullptr || state.currentScene == nullptr) return false;
  WakeAnswer& answer = wakeAnswer();
  const uint64_t changes = frameChangeCount();
  if (answer.known && answer.frameChanges == changes && answer.engineSerial == state.engineSerial &&
      answer.scene == state.currentScene) {
    return answer.advances;
  }
  answer = {true, findWhetherAdvances(state.hooks), changes, state.engineSerial, state.currentScene};
  return answer.advances;
}

void restartFrameClock() { layer().lastTime = 0; }

void finishPendingWork() {
  if (layer().engine != nullptr) ledgerDrain();
}

void landFinishedWork() {
  LayerState& state = layer();
  if (state.engine == nullptr) return;
  // The driver thread looks at the read-backs it has finished only when a frame begins or ends:
  // an empty frame (nothing drawn, nothing waited for) lets it look. Refused, the frame already
  // did so.
  if (state.renderer != nullptr && state.swapChain != nullptr && state.renderer->beginFrame(state.swapChain)) {
    state.renderer->endFrame();
  }
  landEngineCallbacks();
}

void landEngineCallbacks() {
  filament::Engine* engine = layer().engine;
  if (engine == nullptr) return;
  // Testing a new fence without waiting flushes the commands and hands over the callbacks of
  // what the driver has finished; nothing waits for what it has not.
  filament::Fence* fence = engine->createFence();
  fence->wait(filament::Fence::Mode::FLUSH, 0);
  engine->destroy(fence);
}

}  // namespace creator3d
