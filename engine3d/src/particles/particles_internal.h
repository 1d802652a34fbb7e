#pragma once
// Shared by the parts of the particle system. Internal: the flat interface is creator3d.h.

#include "layer_state.h"
#include "particles_record.h"
#include "wake_state.h"

#include <math/mat4.h>

#include <cstdint>

namespace creator3d {

// An emitter on the entity drawn with this material instance; the table id form is in
// creator3d.h. A null instance or an entity that is not alive makes nothing.
void createParticleSystemWith(EntityId entity, filament::MaterialInstance* instance, uint32_t maxParticles);
// The entity's emitter: the scenes in table order, then the scene-less record; null for none.
ParticleSystem* getParticleSystem(EntityId entity);
// Installs the frame step and the destruction step (idempotent).
void installParticleHooks();
// Whether the open scene's next particle step would move something: a visible emitter with live
// particles, a rate or owed spawns.
bool particlesAdvance();

// A record with the values of a new emitter (no geometry, no material yet).
ParticleSystem newParticleSystem(EntityId entity, uint32_t maxParticles);
// Parses a configuration record stream into the emitter, printing "[particles] ..." lines.
void applyParticleConfig(ParticleSystem& emitter, const float* values, uint32_t count);

// Spawns one particle (nothing when the capacity is reached). M: the emitter's world matrix,
// delta: its movement this update, f in (0, 1]: the spawn's place within the update.
void spawnOne(ParticleSystem& emitter, const filament::math::mat4f& M, filament::math::float3 delta, float f);

// Curve values at the normalised age t for a particle with this fixed random number.
float evaluateCurve(const PsCurve<float>& curve, float t, float random);
filament::math::float4 evaluateCurve(const PsCurve<filament::math::float4>& curve, float t, float random);
// The particle's drawn colour and parameters at t.
filament::math::float4 particleColour(const ParticleSystem& emitter, const SimParticle& particle, float t);
filament::math::float4 particleParameters(const ParticleSystem& emitter, const SimParticle& particle, float t);

// Geometry: (re)built when the render mode changed or there is none. False when there is none to
// draw with (a rebuild after a move dropped it was refused).
bool ensureGeometry(ParticleSystem& emitter);
// The vertex array the next upload hands over, with room for the geometry's vertices.
struct VertexArrays {
  RenderVertex* points = nullptr;
  QuadVertex* quads = nullptr;
};
VertexArrays beginVertices(ParticleSystem& emitter);
// Hands `vertexCount` written vertices to the renderer (none: nothing is drawn), sets primitive
// 0's index count and the renderable's layer mask.
void uploadVertices(ParticleSystem& emitter, uint32_t vertexCount, uint32_t indexCount);
// Vertex arrays handed to the renderer that the driver has not released yet, and how many may be:
// past that, an update's vertices are kept back while the driver is behind.
uint32_t uploadsOutstanding(const ParticleSystem& emitter);
inline constexpr uint32_t kMaxVertexArraysOut = 4;
// Whether the last update's vertices were kept back because the driver was behind: the renderer
// still has older ones, and a later update must hand its own over.
bool geometryBehind(const ParticleSystem& emitter);
// Destroys the emitter's buffers (the renderable stays).
void destroyGeometry(ParticleSystem& emitter);
// A move drops `dropped` for `kept`, both emitters of one entity.
void dropMovedEmitter(ParticleSystem& dropped, ParticleSystem& kept);

// Largest value the spawn and distance accumulators hold: a whole number of particles.
constexpr float kMaxAccumulated = 16777216.0f;

}  // namespace creator3d
