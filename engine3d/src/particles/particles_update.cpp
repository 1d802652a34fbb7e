// The per-frame step of the open scene's emitters: emitter motion, emission, particle motion and
// death, turbulence, curves and the vertices of the emitter's render mode.
#include "particles_internal.h"

#include "creator3d.h"

#include <algorithm>
#include <cmath>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace creator3d {
namespace {

using filament::math::float2;
using filament::math::float3;
using filament::math::float4;
using filament::math::mat3f;
using filament::math::mat4f;

// Added to the count of an accumulator, a non-finite or too large value saturates and NaN adds
// nothing, so no update can be asked for an endless number of spawns.
float accumulate(float accumulator, float amount) {
  const float sum = accumulator + amount;
  if (std::isnan(sum)) return accumulator;
  return std::clamp(sum, -kMaxAccumulated, kMaxAccumulated);
}

mat4f worldMatrixOf(EntityId entity) {
  float m[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  getWorldMatrix(entity, m);
  mat4f out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[c][r] = m[c * 4 + r];
  return out;
}

void emit(ParticleSystem& emitter, const mat4f& M, float3 delta, float dt) {
  emitter.spawnAccumulator = accumulate(emitter.spawnAccumulator, dt * emitter.rate);
  if (emitter.rateOverDistance > 0) {
    const float moved = std::sqrt(dot(delta, delta)) * emitter.rateOverDistance;
    emitter.distanceAccumulator = std::clamp(accumulate(emitter.distanceAccumulator, moved), 0.0f, kMaxAccumulated);
    const float whole = std::trunc(emitter.distanceAccumulator);
    emitter.distanceAccumulator -= whole;
    emitter.spawnAccumulator = accumulate(emitter.spawnAccumulator, whole);
  }
  const float owed = std::trunc(emitter.spawnAccumulator);
  emitter.spawnAccumulator -= owed;
  if (owed < 1) return;
  // Spawns past the capacity would do nothing: they are not attempted.
  const size_t room = emitter.capacity > emitter.particles.size() ? emitter.capacity - emitter.particles.size() : 0;
  const auto attempts = static_cast<uint32_t>(std::min<double>(owed, static_cast<double>(room)));
  for (uint32_t i = 0; i < attempts; ++i) spawnOne(emitter, M, delta, static_cast<float>(i + 1) / owed);
}

struct Drawing {
  bool transform = false;  // world space: positions go back into the entity's own space
  mat4f V;
  mat3f V3;
};

float3 toDrawn(const Drawing& drawing, float3 p) {
  return drawing.transform ? (drawing.V * float4(p, 1.0f)).xyz : p;
}

float3 directionToDrawn(const Drawing& drawing, float3 d) { return drawing.transform ? drawing.V3 * d : d; }

float3 turbulence(const ParticleSystem& emitter, float3 p) {
  if (!emitter.noiseOn) return p;
  const float t = emitter.noiseTime;
  const NoiseSettings& noise = emitter.noise;
  return p + emitter.noiseStrength * float3(sampleNoise3D(noise, p.x + 17.1f, p.y + 3.7f, p.z + t + 9.2f),
                                            sampleNoise3D(noise, p.x + 5.4f, p.y + 11.3f, p.z + t + 2.8f),
                                            sampleNoise3D(noise, p.x + 8.9f, p.y + 1.2f, p.z + t + 14.6f));
}

struct Motion {
  float dt;
  float3 acceleration;
  bool drag;
  float dragFactor;
};

void move(SimParticle& particle, const Motion& motion) {
  particle.velocity += motion.acceleration * motion.dt;
  if (motion.drag) particle.velocity *= motion.dragFactor;
  particle.position += particle.velocity * motion.dt;
}

constexpr float kCornerX[4] = {-0.5f, 0.5f, -0.5f, 0.5f};
constexpr float kCornerY[4] = {-0.5f, -0.5f, 0.5f, 0.5f};

// The four corners of one billboard. The arrays go to the driver and are not read back here, so
// on x86 they are written around the cache in 16-byte pieces made from registers (each vertex
// is 64 bytes, 16-byte aligned).
void writeQuad(QuadVertex* out, float3 p, float4 colour, float4 parameters, float3 direction) {
#if defined(__SSE2__)
  const __m128 first = _mm_setr_ps(p.x, p.y, p.z, colour.x);
  const __m128 second = _mm_setr_ps(colour.y, colour.z, colour.w, parameters.x);
  const __m128 third = _mm_setr_ps(parameters.y, parameters.z, parameters.w, direction.x);
  float* target = &out->position.x;
  for (int k = 0; k < 4; ++k, target += 16) {
    _mm_stream_ps(target, first);
    _mm_stream_ps(target + 4, second);
    _mm_stream_ps(target + 8, third);
    _mm_stream_ps(target + 12, _mm_setr_ps(direction.y, direction.z, kCornerX[k], kCornerY[k]));
  }
#else
  for (int k = 0; k < 4; ++k) out[k] = {p, colour, parameters, direction, float2(kCornerX[k], kCornerY[k])};
#endif
}

bool hasKeys(const ParticleSystem& emitter) {
  if (emitter.colourCurve.keyCount != 0) return true;
  for (const PsCurve<float>& curve : emitter.parameterCurves) {
    if (curve.keyCount != 0) return true;
  }
  return false;
}

// Modes 0 and 1: the dead leave in constant time (the last particle takes their slot). Written
// once per particle and mode, with the emitter's switches read before the loop.
template <bool Points>
uint32_t updateSprites(ParticleSystem& emitter, const Motion& motion, const Drawing& drawing) {
  const VertexArrays out = beginVertices(emitter);
  const bool curves = hasKeys(emitter);
  const bool plain = !drawing.transform && !emitter.noiseOn;
  auto& particles = emitter.particles;
  uint32_t written = 0;
  size_t i = 0;
  while (i < particles.size()) {
    SimParticle& particle = particles[i];
    particle.age += motion.dt;
    const float t = particle.age * particle.inverseLifetime;
    if (t >= 1) {
      particle = particles.back();
      particles.pop_back();
      continue;
    }
    move(particle, motion);
    const float3 p = plain ? particle.position : toDrawn(drawing, turbulence(emitter, particle.position));
    const float4 colour = curves ? particleColour(emitter, particle, t) : particle.colour;
    const float4 parameters = curves ? particleParameters(emitter, particle, t)
                                     : float4(particle.parameters[0], particle.parameters[1],
                                              particle.parameters[2], particle.parameters[3]);
    if constexpr (Points) {
      out.points[written] = {p, colour, parameters};
    } else {
      const float3 velocity = plain ? particle.velocity : directionToDrawn(drawing, particle.velocity);
      writeQuad(out.quads + 4 * size_t{written}, p, colour, parameters, velocity);
    }
    ++written;
    ++i;
  }
#if defined(__SSE2__)
  _mm_sfence();  // the streamed vertices are complete before the array is handed over
#endif
  return written;
}

// Mode 2: one strip through the particles in spawn order, ending at the emitter.
uint32_t updateRibbon(ParticleSystem& emitter, const Motion& motion, const Drawing& drawing, float3 emitterPoint) {
  auto& particles = emitter.particles;
  for (SimParticle& particle : particles) {
    particle.age += motion.dt;
    move(particle, motion);
  }
  // Only the oldest leave, so the order stays; a dead particle behind a live one waits.
  const auto firstLive = std::find_if(particles.begin(), particles.end(), [](const SimParticle& particle) {
    return particle.age * particle.inverseLifetime < 1;
  });
  particles.erase(particles.begin(), firstLive);
  const size_t count = particles.size();
  if (count == 0) return 0;

  static std::vector<float3> points;
  points.resize(count + 1);
  for (size_t i = 0; i < count; ++i) points[i] = turbulence(emitter, particles[i].position);
  points[count] = emitterPoint;

  QuadVertex* out = beginVertices(emitter).quads;
  for (size_t i = 0; i <= count; ++i) {
    const SimParticle& particle = particles[std::min(i, count - 1)];
    const float t = i < count ? std::min(particle.age * particle.inverseLifetime, 1.0f) : 0.0f;
    const float3 span = points[std::min(i + 1, count)] - points[i == 0 ? 0 : i - 1];
    const float length = std::sqrt(dot(span, span));
    const float3 tangent = length > 0.000001f ? span / length : float3(1, 0, 0);
    const float3 p = toDrawn(drawing, points[i]);
    const float3 direction = directionToDrawn(drawing, tangent);
    const float4 colour = particleColour(emitter, particle, t);
    const float4 parameters = particleParameters(emitter, particle, t);
    out[2 * i] = {p, colour, parameters, direction, float2(t - 0.5f, -0.5f)};
    out[2 * i + 1] = {p, colour, parameters, direction, float2(t - 0.5f, 0.5f)};
  }
  return static_cast<uint32_t>(count + 1);
}

// Whether the step changed what the emitter draws or whether it goes on moving: an emitter with
// nothing alive, nothing owed and nothing drawn leaves the picture as it was, so that a scene
// holding it can rest.
bool updateEmitter(ParticleSystem& emitter, float dt) {
  if (!emitter.visible) {
    emitter.previousPositionValid = false;
    return false;
  }
  if (!ensureGeometry(emitter)) return false;

  const mat4f M = worldMatrixOf(emitter.entity);
  const float3 position = M[3].xyz;
  float3 delta{};
  emitter.emitterVelocity = float3{};
  if (dt > 0 && emitter.previousPositionValid) {
    delta = position - emitter.previousPosition;
    emitter.emitterVelocity = delta / dt;
  }
  emitter.previousPosition = position;
  emitter.previousPositionValid = true;

  emit(emitter, M, delta, dt);
  if (emitter.noiseOn) emitter.noiseTime += dt * emitter.noiseSpeed;
  if (emitter.particles.empty() && !emitter.shown && !geometryBehind(emitter)) return false;
  noteFrameChange();

  Drawing drawing;
  if (emitter.worldSpace) {
    drawing.transform = true;
    drawing.V = inverse(M);
    drawing.V3 = drawing.V.upperLeft();
  }
  const Motion motion{dt, emitter.acceleration, emitter.drag > 0, std::exp(-emitter.drag * dt)};

  if (emitter.builtRenderMode == kRenderRibbon) {
    const uint32_t points = updateRibbon(emitter, motion, drawing, emitter.worldSpace ? position : float3{});
    uploadVertices(emitter, 2 * points, points > 0 ? 6 * (points - 1) : 0);
    return true;
  }
  const bool points = emitter.builtRenderMode == kRenderPoints;
  const uint32_t sprites =
      points ? updateSprites<true>(emitter, motion, drawing) : updateSprites<false>(emitter, motion, drawing);
  uploadVertices(emitter, points ? sprites : 4 * sprites, points ? sprites : 6 * sprites);
  return true;
}

}  // namespace

bool particlesAdvance() {
  const LayerState& state = layer();
  if (state.engine == nullptr || state.currentScene == nullptr) return false;
  for (const auto& [entity, emitter] : state.currentScene->particleSystems) {
    if (!emitter.visible) continue;
    if (!emitter.particles.empty() || emitter.rate > 0 || emitter.spawnAccumulator >= 1) return true;
    if (geometryBehind(emitter)) return true;
  }
  return false;
}

void updateParticles(float dt) {
  LayerState& state = layer();
  if (state.engine == nullptr || state.currentScene == nullptr) return;
  // A clock that cannot be read moves nothing.
  if (!std::isfinite(dt) || dt < 0) dt = 0;
  bool changed = false;
  for (auto& [entity, emitter] : state.currentScene->particleSystems) changed |= updateEmitter(emitter, dt);
  // Particles were born and died, or owed spawns were paid.
  if (changed) noteWakeChange();
}

}  // namespace creator3d
