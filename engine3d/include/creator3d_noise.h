#pragma once
// Gradient noise for scripts and for particle turbulence: Perlin lattice noise in 2D and 3D with
// an optional FBm fractal, and a process-wide append-only table of generators addressed by id.
// Pure computation; main thread only.

#include <cstdint>

namespace creator3d {

using NoiseId = uint32_t;

// More octaves add nothing visible (each octave's lattice is lacunarity times finer) and would
// let one sample loop without bound.
constexpr int32_t kMaxNoiseOctaves = 32;

// One generator's settings. octaves == 1 means the fractal is off; otherwise FBm with
// fractalBounding = 1 / (1 + g + g^2 + ... + g^(octaves-1)), g = |gain|.
struct NoiseSettings {
  int32_t seed = 1337;
  float frequency = 0.01f;
  int32_t octaves = 1;
  float lacunarity = 2.0f;
  float gain = 0.5f;
  float fractalBounding = 1.0f / 1.75f;
};

// Settings changes with the bounding kept in step. Non-finite values change nothing.
void setNoiseSettingsOctaves(NoiseSettings& settings, int32_t octaves);
void setNoiseSettingsGain(NoiseSettings& settings, float gain);
void setNoiseSettingsFrequency(NoiseSettings& settings, float frequency);
void setNoiseSettingsLacunarity(NoiseSettings& settings, float lacunarity);

// Samples in about -1..1. Coordinates are scaled by the frequency; 3D samples then go through
// the domain transform (r - x, r - y, r - z) with r = (x + y + z) * 2/3, which keeps lattice
// axes out of the picture; 2D samples are taken as they are. NaN coordinates, ones beyond the
// lattice range and any non-finite result give 0.
float sampleNoise2D(const NoiseSettings& settings, float x, float y);
float sampleNoise3D(const NoiseSettings& settings, float x, float y, float z);

// Single-octave lattice noise at unscaled coordinates: 0 at every lattice point, continuous
// with continuous first and second derivatives, within -1..1.
float perlinNoise2D(uint32_t seed, float x, float y);
float perlinNoise3D(uint32_t seed, float x, float y, float z);
// Magnitude beyond which a coordinate no longer fits the lattice; such samples are 0.
constexpr float kNoiseLatticeLimit = 1073741824.0f;  // 2^30

// ---- The script's generators ---------------------------------------------------------------
// Ids are indexes into an append-only table. An id that names no generator changes nothing and
// samples as 0.

// Seed 1337, frequency 0.01, fractal off, lacunarity 2, gain 0.5.
NoiseId createNoise();
void setNoiseFrequency(NoiseId noise, float frequency);
void setNoiseOctaves(NoiseId noise, int32_t octaves);
void setNoiseFractalLunacrity(NoiseId noise, float lacunarity);
void setNoiseFractalGain(NoiseId noise, float gain);
float getNoise2D(NoiseId noise, float x, float y);
float getNoise3D(NoiseId noise, float x, float y, float z);

uint32_t noiseCount();
// Copies a generator's settings; false when the id names none.
bool getNoiseSettings(NoiseId noise, NoiseSettings* out);
// Empties the table (engine teardown); ids start again from 0.
void resetNoiseTable();

}  // namespace creator3d
