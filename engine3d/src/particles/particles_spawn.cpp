// Spawning one particle: its own seeded generator draws the start position, velocity, lifetime,
// colour, parameters and curve seed in a fixed order, so that a seed repeats a sequence.
#include "particles_internal.h"
#include "particles_random.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace creator3d {
namespace {

using filament::math::float3;
using filament::math::float4;
using filament::math::mat4f;

constexpr float kTwoPi = 2.0f * std::numbers::pi_v<float>;

// Returns a start point in the emitter's own space from shape.values. Kind 1 draws each axis
// between values[0..2] and values[3..5], one draw per axis. Kind 2 draws a point on a horizontal
// disc of radius values[3] around values[0..2]. Any other kind, or a disc whose radius is not
// above zero, returns values[0..2] and draws nothing.
float3 sampleShape(const ParticleShape& shape, Pcg32& random) {
  const float* v = shape.values;
  if (shape.kind == 1) {
    float3 p;
    for (int axis = 0; axis < 3; ++axis) p[axis] = v[axis] + (v[axis + 3] - v[axis]) * random.uniform();
    return p;
  }
  if (shape.kind == 2 && v[3] > 0) {
    const float u1 = random.uniform();
    const float u2 = random.uniform();
    // The square root spreads points evenly over the disc's area, where the radius times u1 alone
    // would crowd them at the centre; u1 = 0.25 gives half the radius.
    const float r = v[3] * std::sqrt(u1);
    const float theta = kTwoPi * u2;
    return {v[0] + r * std::cos(theta), v[1], v[2] + r * std::sin(theta)};
  }
  return {v[0], v[1], v[2]};
}

float3 randomDirection(Pcg32& random) {
  // Uses two draws to pick a point evenly on the unit sphere: z is uniform in [-1, 1] and the
  // angle is uniform around the z axis.
  const float z = 2.0f * random.uniform() - 1.0f;
  const float theta = kTwoPi * random.uniform();
  // The max with zero keeps rounding from handing sqrt a negative when z*z comes out a hair above
  // 1.
  const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
  return {ring * std::cos(theta), ring * std::sin(theta), z};
}

// Turns the direction by two angles drawn from the jitter ranges, about two axes across it.
float3 jitterDir(const ParticleVelocity& velocity, float3 direction, Pcg32& random) {
  const float angle1 = velocity.jitterMin[0] + (velocity.jitterMax[0] - velocity.jitterMin[0]) * random.uniform();
  const float angle2 = velocity.jitterMin[1] + (velocity.jitterMax[1] - velocity.jitterMin[1]) * random.uniform();
  // The helper axis must not lie along the direction, or the cross product would have no length;
  // close to ±z, y is used instead. Assumes the direction has unit length.
  const float3 across = std::abs(direction.z) > 0.999f ? float3(0, 1, 0) : float3(0, 0, 1);
  const float3 t = normalize(cross(direction, across));
  const float3 b = cross(direction, t);
  // Each angle tilts the direction toward one side axis; an angle of 45° has tan 1, so it tilts by
  // 45°.
  return normalize(direction + t * std::tan(angle1) + b * std::tan(angle2));
}

float3 sampleVelocity(const ParticleVelocity& velocity, float3 position, Pcg32& random) {
  // A zero speed range returns no velocity and draws nothing. A fixed speed also takes no draw, so
  // these settings shift which values every later draw of the particle gets.
  if (velocity.speedMin == 0 && velocity.speedMax == 0) return {};
  const float speed = velocity.speedMin == velocity.speedMax
                          ? velocity.speedMin
                          : velocity.speedMin + (velocity.speedMax - velocity.speedMin) * random.uniform();
  float3 direction;
  switch (velocity.kind) {
    // A random direction is used as drawn, and jitter is never applied to it.
    case 0:
      return speed * randomDirection(random);
    case 1:
      direction = velocity.vector;
      break;
    case 2:
    case 3: {
      // Kind 2 points away from velocity.vector and kind 3 toward it. A spawn exactly on that
      // point takes a random direction, which costs two extra draws.
      const float3 difference = velocity.kind == 2 ? position - velocity.vector : velocity.vector - position;
      const float length = std::sqrt(dot(difference, difference));
      direction = length > 0 ? difference / length : randomDirection(random);
      break;
    }
    // An unknown kind returns no velocity, though the speed may already have been drawn.
    default:
      return {};
  }
  if (velocity.jitter) direction = jitterDir(velocity, direction, random);
  return speed * direction;
}

float drawBetween(float low, float high, Pcg32& random) {
  return low + (high - low) * random.uniform();
}

}  // namespace

// f is the fraction of this step's emitter motion delta at which the spawn happens. For a
// world-space emitter the position is pulled back by (1 - f)·delta; with a delta of 4 m and f =
// 0.25 the particle starts 3 m behind the emitter, spreading a step's spawns along its path.
void spawnOne(ParticleSystem& emitter, const mat4f& M, float3 delta, float f) {
  // A full emitter returns before the spawn counter advances.
  if (emitter.particles.size() >= emitter.capacity) return;
  // The generator comes from the emitter's seed and this spawn's counter value, and every draw
  // below comes from it in a fixed order.
  Pcg32 random = spawnRandom(emitter.randomSeed, emitter.spawnCounter++);
  SimParticle particle;
  particle.position = sampleShape(emitter.shape, random);
  particle.velocity = sampleVelocity(emitter.velocity, particle.position, random);
  if (emitter.worldSpace) {
    particle.position = (M * float4(particle.position, 1.0f)).xyz - (1.0f - f) * delta;
    // The matrix's upper-left part turns the local velocity into world space, and a share of the
    // emitter's own velocity is then added.
    particle.velocity = M.upperLeft() * particle.velocity + emitter.inheritVelocity * emitter.emitterVelocity;
  }
  const float lifetime = emitter.lifetimeMin == emitter.lifetimeMax
                             ? emitter.lifetimeMin
                             : drawBetween(emitter.lifetimeMin, emitter.lifetimeMax, random);
  particle.age = 0;
  // The floor keeps the division finite: a zero or negative lifetime gives 10000, so the particle
  // dies on its first update.
  particle.inverseLifetime = 1.0f / std::max(lifetime, 0.0001f);
  const PsCurve<float4>& colour = emitter.colourCurve;
  // One draw serves all four channels, so the colour lies on the straight line from baseMin to
  // baseMax.
  particle.colour = colour.baseMin + (colour.baseMax - colour.baseMin) * random.uniform();
  for (int j = 0; j < 4; ++j) {
    const PsCurve<float>& curve = emitter.parameterCurves[j];
    particle.parameters[j] =
        curve.baseMin == curve.baseMax ? curve.baseMin : drawBetween(curve.baseMin, curve.baseMax, random);
  }
  // The seed is drawn last, so it depends on every draw before it.
  particle.seed = random.next();
  emitter.particles.push_back(particle);
}

}  // namespace creator3d
