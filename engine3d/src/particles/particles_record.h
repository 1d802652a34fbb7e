#pragma once
// The particle emitter record that a scene keeps per entity, and the vertex layouts it draws.

#include "creator3d_noise.h"

#include <math/vec2.h>
#include <math/vec3.h>
#include <math/vec4.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace filament {
class IndexBuffer;
class MaterialInstance;
class VertexBuffer;
}  // namespace filament

namespace creator3d {

struct SimParticle {
  filament::math::float3 position{};
  filament::math::float3 velocity{};
  float age = 0;
  float inverseLifetime = 1;
  uint32_t seed = 0;
  filament::math::float4 colour{};
  float parameters[4] = {};
};

// Render mode 0: one vertex per particle.
struct RenderVertex {
  filament::math::float3 position;
  filament::math::float4 colour;
  filament::math::float4 parameters;
};
static_assert(sizeof(RenderVertex) == 44);

// Render modes 1 and 2: four corners per billboard, two per ribbon point. 16-byte aligned so
// that the frame can write them in 16-byte pieces.
struct alignas(16) QuadVertex {
  filament::math::float3 position;
  filament::math::float4 colour;
  filament::math::float4 parameters;
  filament::math::float3 direction;
  filament::math::float2 corner;
};
static_assert(sizeof(QuadVertex) == 64);

enum : uint8_t { kRenderPoints = 0, kRenderBillboards = 1, kRenderRibbon = 2, kRenderNone = 0xFF };

struct ParticleShape {
  uint8_t kind = 0;  // 0 point (centre), 1 box (min, max corners), 2 disc in x-z (centre, radius)
  float values[7] = {};
};

struct ParticleVelocity {
  uint8_t kind = 0;  // 0 random direction, 1 fixed direction, 2 away from a point, 3 towards it
  filament::math::float3 vector{};
  float speedMin = 0;
  float speedMax = 0;
  bool jitter = false;
  float jitterMin[2] = {};
  float jitterMax[2] = {};
};

constexpr uint32_t kMaxCurveKeys = 8;

// A curve over the normalised age 0..1; T is float or float4.
template <typename T>
struct PsCurve {
  uint8_t keyCount = 0;
  uint8_t additive = 0;
  uint8_t random = 0;
  T baseMin{};
  T baseMax{};
  float times[kMaxCurveKeys] = {};
  T a[kMaxCurveKeys] = {};
  T b[kMaxCurveKeys] = {};
};

// Vertex memory handed to the renderer; see particles_geometry.cpp.
struct UploadPool;

struct ParticleSystem {
  uint32_t entity = 0;
  bool visible = true;
  // The renderable's layer mask is on because there is something to draw.
  bool shown = false;

  std::vector<SimParticle> particles{};
  uint32_t bufferIndex = 0;
  uint32_t maxParticles = 1000;
  uint8_t renderMode = kRenderPoints;
  uint8_t builtRenderMode = kRenderNone;
  uint32_t capacity = 1000;
  filament::MaterialInstance* materialInstance = nullptr;
  float rate = 5;
  ParticleShape shape{};
  ParticleVelocity velocity{};
  float drag = 0;
  filament::math::float3 acceleration{};
  PsCurve<float> parameterCurves[4]{};
  PsCurve<filament::math::float4> colourCurve{};
  float lifetimeMin = 5;
  float lifetimeMax = 5;
  float spawnAccumulator = 0;
  bool worldSpace = false;
  float inheritVelocity = 0;
  float rateOverDistance = 0;
  float distanceAccumulator = 0;
  bool previousPositionValid = false;
  filament::math::float3 previousPosition{};
  filament::math::float3 emitterVelocity{};
  filament::VertexBuffer* vertexBuffer = nullptr;
  filament::IndexBuffer* indexBuffer = nullptr;
  uint64_t randomSeed = 0;
  uint64_t spawnCounter = 0;
  NoiseSettings noise{};
  float noiseStrength = 0;
  float noiseSpeed = 0;
  bool noiseOn = false;
  float noiseTime = 0;

  // The index count given to primitive 0 at the last update.
  uint32_t indexCount = 0;
  // What the emitter holds of the engine is counted under this key, its own: an entity may have
  // more than one emitter (one in each scene record it stands in).
  uint64_t ledgerKey = 0;
  // Vertex arrays stay alive until the driver has released them, even after this record.
  std::shared_ptr<UploadPool> uploads{};
};

}  // namespace creator3d
