#pragma once

#include "layer_state.h"

namespace creator3d {

// The stored projection on the scene's camera, when it has one and the viewport is known.
void applyProjection(SceneStruct& scene);
// Whether a projection can be built from these values.
bool isPossibleProjection(float fov, float near, float far);

}  // namespace creator3d
