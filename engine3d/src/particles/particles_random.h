#pragma once
// The particle system's random numbers: SplitMix64 for seeds, PCG32 per spawn and lowbias32 for
// each particle's fixed curve numbers. Exact integer recipes, so sequences repeat everywhere.

#include <cstdint>

namespace creator3d {

constexpr uint64_t splitMix64(uint64_t value) {
  uint64_t z = value + 0x9E3779B97F4A7C15ull;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

constexpr uint32_t lowbias32(uint32_t x) {
  x ^= x >> 16;
  x *= 0x7FEB352Du;
  x ^= x >> 15;
  x *= 0x846CA68Bu;
  x ^= x >> 16;
  return x;
}

// 24 random bits as a float in [0, 1).
constexpr float unitFloat(uint32_t bits) { return static_cast<float>(bits >> 8) * (1.0f / 16777216.0f); }

class Pcg32 {
 public:
  // PCG32's seeding: state 0, one step, add the initial state, one step.
  constexpr Pcg32(uint64_t initialState, uint64_t sequence) : increment_((sequence << 1u) | 1u) {
    next();
    state_ += initialState;
    next();
  }

  // XSH-RR of the old state.
  constexpr uint32_t next() {
    const uint64_t old = state_;
    state_ = old * 6364136223846793005ull + increment_;
    const auto shifted = static_cast<uint32_t>(((old >> 18u) ^ old) >> 27u);
    const auto rotation = static_cast<uint32_t>(old >> 59u);
    return (shifted >> rotation) | (shifted << ((32u - rotation) & 31u));
  }

  constexpr float uniform() { return unitFloat(next()); }

 private:
  uint64_t state_ = 0;
  uint64_t increment_;
};

// The generator of spawn number k of an emitter with this seed.
constexpr Pcg32 spawnRandom(uint64_t seed, uint64_t k) {
  return Pcg32(splitMix64(seed ^ (k * 0xD2B74407B1CE6E93ull)), 54);
}

// A particle's fixed number for one curve.
constexpr float particleRandom(uint32_t seed, uint32_t key) { return unitFloat(lowbias32(seed ^ key)); }
constexpr uint32_t kColourCurveKey = 0x78DDE6E4u;
constexpr uint32_t parameterCurveKey(uint32_t j) { return j * 0x9E3779B9u; }

}  // namespace creator3d
