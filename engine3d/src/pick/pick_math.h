#pragma once
// Rays against pick colliders, in the collider's own space. Internal.

#include <math/vec3.h>

#include <optional>

namespace creator3d {

// The slab test: the distance along the ray to where it enters the box, when it does so ahead of
// the origin (a ray starting inside the box misses it). On an axis the ray runs parallel to, it
// misses unless the origin lies within the box on that axis.
std::optional<float> rayHitsBox(filament::math::float3 origin, filament::math::float3 direction,
                                filament::math::float3 centre, filament::math::float3 halfExtents);

// The nearer crossing ahead of the origin; from inside, where the ray leaves.
std::optional<float> rayHitsSphere(filament::math::float3 origin, filament::math::float3 direction,
                                   filament::math::float3 centre, float radius);

}  // namespace creator3d
