#pragma once
// The vertex layout of script meshes and the maths that fills it. Internal.

#include <filament/Box.h>
#include <math/quat.h>
#include <math/vec2.h>
#include <math/vec3.h>

#include <cstdint>

namespace creator3d {

// 40 bytes, interleaved: position, tangent-frame quaternion, colour, first texture coordinate.
struct MeshVertex {
  filament::math::float3 position;
  filament::math::quatf tangents;
  uint32_t colour;
  filament::math::float2 uv;
};
static_assert(sizeof(MeshVertex) == 40);

// The tangent frame of a normal (used as given, not normalised), packed for 16-bit storage.
// A normal with no usable tangent (zero or not finite) gets the identity.
filament::math::quatf tangentFrame(filament::math::float3 normal);

// Fills n vertices (colour white) and answers their bounding box.
filament::Box buildVertices(const float* positions, const float* normals, const float* uvs, uint32_t n,
                            MeshVertex* out);

}  // namespace creator3d
