// Curves over a particle's normalised age: piecewise linear keys, optionally blended per particle
// between two values by the particle's own fixed random number.
#include "particles_internal.h"
#include "particles_random.h"

namespace creator3d {
namespace {

using filament::math::float4;

// Gives the value of key k. When the curve is random, the value is blended from a[k] towards b[k]
// by the particle's number in [0, 1). For example, a = 2, b = 6 and random 0.25 give 3.
template <typename T>
T keyValue(const PsCurve<T>& curve, uint32_t k, float random) {
  return curve.random ? curve.a[k] + (curve.b[k] - curve.a[k]) * random : curve.a[k];
}

template <typename T>
T evaluate(const PsCurve<T>& curve, float t, float random) {
  const uint32_t count = curve.keyCount;
  if (count == 0) return T{};
  if (t <= curve.times[0]) return keyValue(curve, 0, random);
  if (t >= curve.times[count - 1]) return keyValue(curve, count - 1, random);
  // Steps to the first key whose time is at least t. For example, with times 0, 0.5 and 1 and t =
  // 0.7, k becomes 2 and the weight is (0.7 - 0.5) / 0.5 = 0.4.
  uint32_t k = 1;
  while (k < count - 1 && t > curve.times[k]) ++k;
  const T before = keyValue(curve, k - 1, random);
  const T after = keyValue(curve, k, random);
  return before + (after - before) * ((t - curve.times[k - 1]) / (curve.times[k] - curve.times[k - 1]));
}

}  // namespace

float evaluateCurve(const PsCurve<float>& curve, float t, float random) { return evaluate(curve, t, random); }

float4 evaluateCurve(const PsCurve<float4>& curve, float t, float random) { return evaluate(curve, t, random); }

float4 particleColour(const ParticleSystem& emitter, const SimParticle& particle, float t) {
  const PsCurve<float4>& curve = emitter.colourCurve;
  if (curve.keyCount == 0) return particle.colour;
  // The curve scales the particle's own colour. Its random number comes from the particle's seed
  // and this curve's key, so it stays the same for the particle's whole life.
  return particle.colour * evaluate(curve, t, particleRandom(particle.seed, kColourCurveKey));
}

float4 particleParameters(const ParticleSystem& emitter, const SimParticle& particle, float t) {
  float4 out;
  for (uint32_t j = 0; j < 4; ++j) {
    const PsCurve<float>& curve = emitter.parameterCurves[j];
    if (curve.keyCount == 0) {
      out[j] = particle.parameters[j];
      continue;
    }
    const float value = evaluate(curve, t, particleRandom(particle.seed, parameterCurveKey(j)));
    // An additive curve adds its value to the particle's parameter; otherwise the value scales it.
    // For example, a value of 0.5 turns a parameter of 4 into 2.
    out[j] = curve.additive ? value + particle.parameters[j] : value * particle.parameters[j];
  }
  return out;
}

}  // namespace creator3d
