#pragma once

#include "layer_state.h"

namespace filament {
class Engine;
class Renderer;
}

namespace creator3d {

// The longest step the world takes in one frame, in seconds.
inline constexpr float kMaxFrameDelta = 0.05f;

// dt for a frame at timeMs (0 while no update ran, capped); the clock moves to timeMs.
float frameDelta(int64_t timeMs);
// What a frame began with; scripts called during the frame may replace any of it.
struct FrameMark {
  filament::Engine* engine = nullptr;
  uint64_t engineSerial = 0;
  filament::Renderer* renderer = nullptr;
  SceneStruct* scene = nullptr;

  static FrameMark now();
  // The same engine with the same open scene.
  bool sameScene() const;
  // The same engine with the same renderer (whose frame may have been begun).
  bool sameRenderer() const;
};

// Early callback, physics, pose sync, glTF animations, particles, late callback. False when a
// callback closed or replaced the open scene or the engine: the step stopped there.
bool runUpdateStep(int64_t timeMs);
// The scene's View, then the View of each linked scene; Views without a camera are skipped.
void renderSceneViews(filament::Renderer& renderer, SceneStruct& scene);
// Flushes the commands queued so far and runs the callbacks of what the driver thread has
// finished (buffers released, read-backs done), without waiting for the rest.
void landEngineCallbacks();

}  // namespace creator3d
