// The script's noise generators: an append-only table indexed by NoiseId.
#include <vector>

#include "creator3d_noise.h"

namespace creator3d {
namespace {

// The function-local static builds the table on first use. A pointer from find is valid only until
// the next createNoise, because emplace_back may reallocate.
std::vector<NoiseSettings>& table() {
  static std::vector<NoiseSettings> generators;
  return generators;
}

NoiseSettings* find(NoiseId noise) {
  auto& generators = table();
  // Ids at or past the size give nullptr, which each caller below turns into no change, a 0 sample
  // or false.
  return noise < generators.size() ? &generators[noise] : nullptr;
}

}  // namespace

NoiseId createNoise() {
  auto& generators = table();
  generators.emplace_back();
  // The new generator's id is its index, so the first is 0 and the next is 1.
  return static_cast<NoiseId>(generators.size() - 1);
}

void setNoiseFrequency(NoiseId noise, float frequency) {
  if (NoiseSettings* s = find(noise)) setNoiseSettingsFrequency(*s, frequency);
}

void setNoiseOctaves(NoiseId noise, int32_t octaves) {
  if (NoiseSettings* s = find(noise)) setNoiseSettingsOctaves(*s, octaves);
}

void setNoiseFractalLunacrity(NoiseId noise, float lacunarity) {
  if (NoiseSettings* s = find(noise)) setNoiseSettingsLacunarity(*s, lacunarity);
}

void setNoiseFractalGain(NoiseId noise, float gain) {
  if (NoiseSettings* s = find(noise)) setNoiseSettingsGain(*s, gain);
}

float getNoise2D(NoiseId noise, float x, float y) {
  const NoiseSettings* s = find(noise);
  return s ? sampleNoise2D(*s, x, y) : 0.0f;
}

float getNoise3D(NoiseId noise, float x, float y, float z) {
  const NoiseSettings* s = find(noise);
  return s ? sampleNoise3D(*s, x, y, z) : 0.0f;
}

uint32_t noiseCount() { return static_cast<uint32_t>(table().size()); }

bool getNoiseSettings(NoiseId noise, NoiseSettings* out) {
  const NoiseSettings* s = find(noise);
  if (!s || !out) return false;
  *out = *s;
  return true;
}

// Swapping with an empty vector frees the storage as well as the elements. Old ids then name
// nothing until that many generators are created again.
void resetNoiseTable() { std::vector<NoiseSettings>().swap(table()); }

}  // namespace creator3d
