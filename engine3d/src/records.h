#pragma once
// Per-entity records that live in the scene holding the entity (or in the scene-less record).
// Each is filled by the part of the layer that owns it: animations, particles, pick colliders.

#include "particles/particles_record.h"

#include <math/vec3.h>

#include <cstdint>
#include <variant>

namespace gltfio {
class Animator;
}

namespace creator3d {

struct PlayingAnimation {
  uint32_t entity = 0;
  gltfio::Animator* animator = nullptr;
  uint16_t animation = 0;
  float time = 0;
  float speed = 1;
  uint8_t flags = 0;  // bit 0 paused, bit 1 pose set from outside
};

// ParticleSystem: particles_record.h.

struct BoxCollider {
  filament::math::float3 centre{};
  filament::math::float3 halfExtents{};
  bool active = true;
};

struct SphereCollider {
  filament::math::float3 centre{};
  float radius = 0;
  bool active = true;
};

using Collider = std::variant<BoxCollider, SphereCollider>;

}  // namespace creator3d
