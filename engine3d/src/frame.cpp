// The per-frame update in its fixed order, and the render of the open scene.
#include "frame.h"

#include "layer_state.h"
#include "output_encoding.h"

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

void runUpdateStep(int64_t timeMs) {
  LayerState& state = layer();
  const float dt = frameDelta(timeMs);
  const LayerHooks& hooks = state.hooks;
  if (state.earlyUpdateFunc != nullptr) state.earlyUpdateFunc(dt);
  if (hooks.physicsStep != nullptr) hooks.physicsStep(dt);
  if (hooks.physicsSyncForRender != nullptr) hooks.physicsSyncForRender();
  if (hooks.applyGlbAnimations != nullptr) hooks.applyGlbAnimations(dt);
  if (hooks.updateParticles != nullptr) hooks.updateParticles(dt);
  if (state.lateUpdateFunc != nullptr) state.lateUpdateFunc(dt);
}

void setUpdateFuncs(UpdateFunc early, UpdateFunc late) {
  LayerState& state = layer();
  state.earlyUpdateFunc = early;
  state.lateUpdateFunc = late;
}

void updateFrame(int64_t timeMs) {
  LayerState& state = layer();
  if (state.engine == nullptr || state.currentScene == nullptr) return;
  runUpdateStep(timeMs);
  state.frameUpdated = true;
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
