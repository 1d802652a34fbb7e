// The per-frame update in its fixed order, and the render of the open scene.
#include "frame.h"

#include "layer_state.h"
#include "output_encoding.h"
#include "wake_state.h"

#include <filament/Renderer.h>

#include <algorithm>

namespace creator3d {

float frameDelta(int64_t timeMs) {
  LayerState& state = layer();
  float dt = state.lastTime == 0 ? 0.0f : static_cast<float>(timeMs - state.lastTime) / 1000.0f;
  state.lastTime = timeMs;
  // A stall never advances the world by more than this; a clock that went back does not move it.
  return std::clamp(dt, 0.0f, kMaxFrameDelta);
}

FrameMark FrameMark::now() {
  const LayerState& state = layer();
  return {state.engine, state.engineSerial, state.renderer, state.currentScene};
}

bool FrameMark::sameScene() const {
  const LayerState& state = layer();
  return state.engine != nullptr && state.engine == engine && state.engineSerial == engineSerial &&
         state.currentScene == scene;
}

bool FrameMark::sameRenderer() const {
  const LayerState& state = layer();
  return state.engine != nullptr && state.engine == engine && state.engineSerial == engineSerial &&
         state.renderer == renderer;
}

bool runUpdateStep(int64_t timeMs) {
  LayerState& state = layer();
  // Bodies, animations and emitters move on or come to rest.
  noteWakeChange();
  const float dt = frameDelta(timeMs);
  const LayerHooks& hooks = state.hooks;
  // Every step may call into the script (update callbacks, contact events, animation
  // completions), which may close the scene, open another or build a new engine: the update of
  // this frame stops there.
  const FrameMark mark = FrameMark::now();
  if (state.earlyUpdateFunc != nullptr) state.earlyUpdateFunc(dt);
  if (!mark.sameScene()) return false;
  if (hooks.physicsStep != nullptr) hooks.physicsStep(dt);
  if (!mark.sameScene()) return false;
  if (hooks.physicsSyncForRender != nullptr) hooks.physicsSyncForRender();
  if (hooks.applyGlbAnimations != nullptr) hooks.applyGlbAnimations(dt);
  if (!mark.sameScene()) return false;
  if (hooks.updateParticles != nullptr) hooks.updateParticles(dt);
  if (state.lateUpdateFunc != nullptr) state.lateUpdateFunc(dt);
  return mark.sameScene();
}

void setUpdateFuncs(UpdateFunc early, UpdateFunc late) {
  LayerState& state = layer();
  state.earlyUpdateFunc = early;
  state.lateUpdateFunc = late;
}

void updateFrame(int64_t timeMs) {
  LayerState& state = layer();
  if (state.engine == nullptr || state.currentScene == nullptr) return;
  const uint64_t serial = state.engineSerial;
  runUpdateStep(timeMs);
  // A new engine built by a callback starts without an update of its own.
  if (state.engineSerial == serial) state.frameUpdated = true;
}

void renderSceneViews(filament::Renderer& renderer, SceneStruct& scene) {
  // A View without a camera cannot be drawn.
  if (scene.camera != nullptr) drawView(renderer, *scene.view);
  for (SceneId linked : scene.linkedScenes) {
    SceneStruct* other = sceneAt(linked);
    if (other != nullptr && other->camera != nullptr) drawView(renderer, *other->view);
  }
}

// The frame was begun: renderReadBack ends it with or without a scene.
void render(int64_t timeMs) { renderReadBack(timeMs, nullptr, 0, 0, nullptr, nullptr); }

}  // namespace creator3d
