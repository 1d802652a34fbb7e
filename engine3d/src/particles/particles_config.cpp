// The configuration record stream: [tag, n, n values] records, each applied or refused whole.
#include "particles_internal.h"
#include "particles_random.h"

#include "platform/print_line.h"

#include <cmath>
#include <limits>
#include <string>

namespace creator3d {
namespace {

using filament::math::float3;
using filament::math::float4;

// Counts, kinds, tags and indexes: whole numbers by truncation that saturate instead of
// overflowing (NaN and negatives 0, too large the maximum).
uint32_t toUnsigned(float value) {
  // The negated test sends NaN to 0 as well as negatives and zero.
  if (!(value > 0)) return 0;
  // 4294967296 is 2^32, the first value past the uint32_t range; below it the cast truncates, so
  // 3.9 gives 3.
  if (value >= 4294967296.0f) return std::numeric_limits<uint32_t>::max();
  return static_cast<uint32_t>(value);
}

uint64_t toUnsigned64(float value) {
  if (!(value > 0)) return 0;
  // The same rule for 64 bits, with 2^64 as the limit.
  if (value >= 18446744073709551616.0f) return std::numeric_limits<uint64_t>::max();
  return static_cast<uint64_t>(value);
}

void report(const char* message) { platform::printLine(std::string("[particles] ") + message); }

bool keyTimesValid(const float* times, uint32_t count) {
  for (uint32_t k = 0; k < count; ++k) {
    // Key times must lie in [0,1] and strictly increase; 0, 0.5, 0.5 is refused.
    if (!(times[k] >= 0 && times[k] <= 1)) return false;
    if (k > 0 && !(times[k] > times[k - 1])) return false;
  }
  return true;
}

bool applyShape(ParticleSystem& emitter, const float* v, uint32_t n) {
  if (n == 0) return false;
  const uint32_t kind = toUnsigned(v[0]);
  // Values needed including the kind: kind 0 takes 3 shape values, kind 1 takes 6 and kind 2 takes
  // 4. The kind is checked before it indexes this table.
  constexpr uint32_t kNeeded[] = {4, 7, 5};
  if (kind > 2 || n < kNeeded[kind]) return false;
  ParticleShape shape;
  shape.kind = static_cast<uint8_t>(kind);
  for (uint32_t i = 0; i + 1 < kNeeded[kind]; ++i) shape.values[i] = v[1 + i];
  emitter.shape = shape;
  return true;
}

bool applyVelocity(ParticleSystem& emitter, const float* v, uint32_t n) {
  if (n < 6) return false;
  ParticleVelocity& velocity = emitter.velocity;
  const uint32_t kind = toUnsigned(v[0]);
  // Kinds above 255 are stored as 255 rather than wrapping in the uint8_t.
  velocity.kind = static_cast<uint8_t>(kind > 255 ? 255 : kind);
  velocity.vector = float3(v[1], v[2], v[3]);
  velocity.speedMin = v[4];
  velocity.speedMax = v[5];
  // For kind 1, the vector is normalised, and when both speeds are 0 its length becomes the speed:
  // (0,3,4) gives direction (0,0.6,0.8) and speeds 5. A zero vector falls back to kind 0.
  if (velocity.kind == 1) {
    const float length = std::sqrt(dot(velocity.vector, velocity.vector));
    if (length == 0) {
      velocity.kind = 0;
    } else {
      velocity.vector /= length;
      if (velocity.speedMin == 0 && velocity.speedMax == 0) velocity.speedMin = velocity.speedMax = length;
    }
  }
  return true;
}

bool applyJitter(ParticleSystem& emitter, const float* v, uint32_t n) {
  if (n < 5) return false;
  ParticleVelocity& velocity = emitter.velocity;
  velocity.jitter = v[0] != 0;
  velocity.jitterMin[0] = v[1];
  velocity.jitterMin[1] = v[2];
  velocity.jitterMax[0] = v[3];
  velocity.jitterMax[1] = v[4];
  return true;
}

bool applyParameterCurve(ParticleSystem& emitter, const float* v, uint32_t n) {
  if (n < 5) return false;
  const uint32_t index = toUnsigned(v[0]);
  const uint32_t keys = toUnsigned(v[4]);
  // Curve indexes 0 to 3 exist; the record needs 5 values plus 3 per key, so 2 keys need 11.
  if (index > 3 || keys > kMaxCurveKeys || n < 5 + 3 * keys) return false;
  PsCurve<float> curve;
  curve.additive = v[1] != 0 ? 1 : 0;
  curve.baseMin = v[2];
  curve.baseMax = v[3];
  curve.keyCount = static_cast<uint8_t>(keys);
  for (uint32_t k = 0; k < keys; ++k) {
    curve.times[k] = v[5 + 3 * k];
    curve.a[k] = v[6 + 3 * k];
    curve.b[k] = v[7 + 3 * k];
    // Any key whose two values differ marks the curve as random.
    if (curve.a[k] != curve.b[k]) curve.random = 1;
  }
  // The curve is built in a local and stored only after validation, so a refused record leaves the
  // emitter's curve unchanged.
  if (!keyTimesValid(curve.times, keys)) return false;
  emitter.parameterCurves[index] = curve;
  return true;
}

bool applyColourCurve(ParticleSystem& emitter, const float* v, uint32_t n) {
  if (n < 9) return false;
  const uint32_t keys = toUnsigned(v[8]);
  // 9 header values (two RGBA bases and the key count), then 9 per key: a time and two RGBA
  // values.
  if (keys > kMaxCurveKeys || n < 9 + 9 * keys) return false;
  PsCurve<float4> curve;
  curve.baseMin = float4(v[0], v[1], v[2], v[3]);
  curve.baseMax = float4(v[4], v[5], v[6], v[7]);
  curve.keyCount = static_cast<uint8_t>(keys);
  for (uint32_t k = 0; k < keys; ++k) {
    const float* key = v + 9 + 9 * k;
    curve.times[k] = key[0];
    curve.a[k] = float4(key[1], key[2], key[3], key[4]);
    curve.b[k] = float4(key[5], key[6], key[7], key[8]);
    for (int c = 0; c < 4; ++c) {
      if (curve.a[k][c] != curve.b[k][c]) curve.random = 1;
    }
  }
  if (!keyTimesValid(curve.times, keys)) return false;
  emitter.colourCurve = curve;
  return true;
}

// Applies one record; the message of a refused one, or null.
const char* applyRecord(ParticleSystem& emitter, uint32_t tag, const float* v, uint32_t n) {
  switch (tag) {
    case 1:
      return applyShape(emitter, v, n) ? nullptr : "shape: bad record";
    case 2:
      // Needs a positive minimum and a maximum at least as large; NaN fails both comparisons.
      if (n < 2 || !(v[0] > 0) || !(v[1] >= v[0])) return "lifetime: bad record";
      emitter.lifetimeMin = v[0];
      emitter.lifetimeMax = v[1];
      return nullptr;
    case 3:
      if (n == 0 || !(v[0] >= 0)) return "rate: bad record";
      emitter.rate = v[0];
      return nullptr;
    case 4:
      return applyVelocity(emitter, v, n) ? nullptr : "velocity: bad record";
    case 5:
      return applyJitter(emitter, v, n) ? nullptr : "velocityRnd: bad record";
    case 6:
      if (n < 3) return "acceleration: bad record";
      emitter.acceleration = float3(v[0], v[1], v[2]);
      return nullptr;
    case 7:
      if (n == 0) return "drag: bad record";
      emitter.drag = v[0];
      return nullptr;
    case 8:
      if (n < 3) return "noise: bad record";
      emitter.noiseStrength = v[0];
      emitter.noiseOn = v[0] != 0;
      // A frequency that is not positive keeps the current one, while strength and speed are still
      // applied.
      if (v[1] > 0) emitter.noise.frequency = v[1];
      emitter.noiseSpeed = v[2];
      return nullptr;
    case 9:
      if (n == 0) return "seed: bad record";
      // Seed 0 keeps the current seeds. Any other seed is mixed, and the noise seed takes its low
      // 31 bits so it stays a non-negative int32_t.
      if (v[0] != 0) {
        emitter.randomSeed = splitMix64(toUnsigned64(v[0]));
        emitter.noise.seed = static_cast<int32_t>(emitter.randomSeed & 0x7FFFFFFFu);
      }
      return nullptr;
    case 10:
      return applyParameterCurve(emitter, v, n) ? nullptr : "paramCurve: bad record";
    case 11:
      return applyColourCurve(emitter, v, n) ? nullptr : "colorCurve: bad record";
    case 12: {
      if (n == 0) return "space: bad record";
      const bool world = v[0] != 0;
      // Existing particles are cleared on a change of space, and the previous position is marked
      // invalid.
      if (world != emitter.worldSpace) {
        emitter.worldSpace = world;
        emitter.particles.clear();
        emitter.previousPositionValid = false;
      }
      return nullptr;
    }
    case 13:
      if (n == 0) return "inheritVelocity: bad record";
      emitter.inheritVelocity = v[0];
      return nullptr;
    case 14:
      if (n == 0 || !(v[0] >= 0)) return "rateOverDistance: bad record";
      emitter.rateOverDistance = v[0];
      return nullptr;
    case 15: {
      const uint32_t mode = n == 0 ? 0 : toUnsigned(v[0]);
      if (n == 0 || mode > 2) return "renderMode: bad record";
      // A change of render mode also clears the existing particles.
      if (mode != emitter.renderMode) {
        emitter.renderMode = static_cast<uint8_t>(mode);
        emitter.particles.clear();
      }
      return nullptr;
    }
    default:
      return nullptr;  // unknown tags are skipped quietly
  }
}

}  // namespace

void applyParticleConfig(ParticleSystem& emitter, const float* values, uint32_t count) {
  // Fewer than 2 values cannot hold even one record's tag and count.
  if (values == nullptr || count <= 1) return;
  // A 64-bit cursor keeps g + 2 + n from overflowing when n is near the uint32_t maximum.
  uint64_t g = 0;
  while (count - g >= 2) {
    const uint32_t tag = toUnsigned(values[g]);
    const uint32_t n = toUnsigned(values[g + 1]);
    // A record running past the end stops parsing; records already applied stay applied.
    if (g + 2 + n > count) {
      report("config: truncated record");
      return;
    }
    // A refused record is reported and skipped, and parsing goes on. For example, [3,1,10,
    // 7,1,0.5] sets rate 10, then drag 0.5.
    if (const char* message = applyRecord(emitter, tag, values + g + 2, n)) report(message);
    g += 2 + uint64_t{n};
  }
}

}  // namespace creator3d
