#pragma once

#include "layer_state.h"

namespace filament {
class Renderer;
}

namespace creator3d {

// The longest step the world takes in one frame, in seconds.
inline constexpr float kMaxFrameDelta = 0.05f;

// dt for a frame at timeMs (0 while no update ran, capped); the clock moves to timeMs.
float frameDelta(int64_t timeMs);
// Early callback, physics, pose sync, glTF animations, particles, late callback.
void runUpdateStep(int64_t timeMs);
// The scene's View, then the View of each linked scene; Views without a camera are skipped.
void renderSceneViews(filament::Renderer& renderer, SceneStruct& scene);

}  // namespace creator3d
