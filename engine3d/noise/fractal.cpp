// Frequency, the 3D domain transform and FBm over the lattice noise.
#include <cmath>
#include <cstdint>

#include "creator3d_noise.h"

namespace creator3d {
namespace {

// Sums the amplitudes of all octaves, 1 + g + ... + g^(octaves-1). For 3 octaves and gain 0.5 the
// total is 1.75 and the result is 1/1.75, about 0.571. One octave gives 1.
float boundingFor(int32_t octaves, float gain) {
  const float g = std::fabs(gain);
  float amplitude = g;
  float total = 1.0f;
  for (int32_t i = 1; i < octaves; ++i) {
    total += amplitude;
    amplitude *= g;
  }
  return 1.0f / total;
}

float finiteOrZero(float v) { return std::isfinite(v) ? v : 0.0f; }
bool onLattice(float v) { return std::fabs(v) < kNoiseLatticeLimit; }

}  // namespace

void setNoiseSettingsOctaves(NoiseSettings& settings, int32_t octaves) {
  // Clamps the count to 1..kMaxNoiseOctaves before the bounding is computed, so the bounding
  // matches the number of octaves the sample loop will run.
  settings.octaves = octaves <= 1 ? 1 : (octaves > kMaxNoiseOctaves ? kMaxNoiseOctaves : octaves);
  settings.fractalBounding = boundingFor(settings.octaves, settings.gain);
}

void setNoiseSettingsGain(NoiseSettings& settings, float gain) {
  if (!std::isfinite(gain)) return;
  settings.gain = gain;
  settings.fractalBounding = boundingFor(settings.octaves, settings.gain);
}

void setNoiseSettingsFrequency(NoiseSettings& settings, float frequency) {
  if (std::isfinite(frequency)) settings.frequency = frequency;
}

void setNoiseSettingsLacunarity(NoiseSettings& settings, float lacunarity) {
  if (std::isfinite(lacunarity)) settings.lacunarity = lacunarity;
}

float sampleNoise2D(const NoiseSettings& s, float x, float y) {
  x *= s.frequency;
  y *= s.frequency;
  if (!onLattice(x) || !onLattice(y)) return 0.0f;
  uint32_t seed = static_cast<uint32_t>(s.seed);
  // The single-octave path ignores fractalBounding. This matters because the default settings pair
  // octaves 1 with a bounding of 1/1.75.
  if (s.octaves <= 1) return finiteOrZero(perlinNoise2D(seed, x, y));
  float sum = 0.0f;
  float amplitude = s.fractalBounding;
  // Each octave takes the next seed and coordinates multiplied by lacunarity. The amplitudes
  // bounding*gain^i have absolute values summing to 1. An octave whose coordinates outgrow the
  // lattice gets 0 from perlinNoise2D.
  for (int32_t i = 0; i < s.octaves; ++i) {
    sum += perlinNoise2D(seed++, x, y) * amplitude;
    x *= s.lacunarity;
    y *= s.lacunarity;
    amplitude *= s.gain;
  }
  return finiteOrZero(sum);
}

float sampleNoise3D(const NoiseSettings& s, float x, float y, float z) {
  x *= s.frequency;
  y *= s.frequency;
  z *= s.frequency;
  // Example: scaled (3, 0, 0) gives r = 2 and transformed coordinates (-1, 2, 2). The lattice
  // check below runs on these transformed values.
  const float r = (x + y + z) * (2.0f / 3.0f);
  x = r - x;
  y = r - y;
  z = r - z;
  if (!onLattice(x) || !onLattice(y) || !onLattice(z)) return 0.0f;
  uint32_t seed = static_cast<uint32_t>(s.seed);
  if (s.octaves <= 1) return finiteOrZero(perlinNoise3D(seed, x, y, z));
  float sum = 0.0f;
  float amplitude = s.fractalBounding;
  for (int32_t i = 0; i < s.octaves; ++i) {
    sum += perlinNoise3D(seed++, x, y, z) * amplitude;
    x *= s.lacunarity;
    y *= s.lacunarity;
    z *= s.lacunarity;
    amplitude *= s.gain;
  }
  return finiteOrZero(sum);
}

}  // namespace creator3d
