#pragma once
// Pick colliders of one scene record. Internal: the flat interface is creator3d.h.

#include "layer_state.h"

#include <math/vec3.h>

namespace creator3d {

// The entity whose active collider the world ray meets first (smallest distance ahead, the
// earlier record on a tie), 0 for none. Destroyed entities are never answered.
EntityId raycastInScene(const SceneStruct& scene, filament::math::float3 origin, filament::math::float3 direction);

}  // namespace creator3d
