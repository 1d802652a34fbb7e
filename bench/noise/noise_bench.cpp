// One million 3D noise samples through getNoise3D (table lookup, frequency, domain transform,
// hashed lattice) against textbook improved Perlin noise (permutation table, twelve edge
// gradients, quintic fade) at the same points. Counter "ratio": table time over textbook time
// (aim: <= 1.5).

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <ctime>
#include <numeric>
#include <random>
#include <vector>

#include "creator3d_noise.h"

namespace {

constexpr int kSamples = 1000000;

class TextbookPerlin {
 public:
  // Shuffles 0..255 with a fixed seed, so every run gets the same table, and stores it twice over
  // 512 entries; the largest index reached below is perm_[AA + 1] with AA up to 255 + 255 = 510,
  // so lookups never wrap.
  TextbookPerlin() {
    std::vector<int> p(256);
    std::iota(p.begin(), p.end(), 0);
    std::shuffle(p.begin(), p.end(), std::mt19937(1337));
    for (int i = 0; i < 512; ++i) perm_[i] = p[i & 255];
  }

  float operator()(float x, float y, float z) const {
    const float fx = std::floor(x), fy = std::floor(y), fz = std::floor(z);
    // Masking wraps each cell index into 0..255, so negative points still index the table:
    // floor(-0.3) = -1 becomes 255.
    const int X = static_cast<int>(fx) & 255, Y = static_cast<int>(fy) & 255,
              Z = static_cast<int>(fz) & 255;
    // The coordinates become offsets inside the cell, each in [0, 1).
    x -= fx;
    y -= fy;
    z -= fz;
    const float u = fade(x), v = fade(y), w = fade(z);
    // Each corner's hash comes from chained lookups of X, then Y, then Z; the +1 terms select the
    // neighbouring corner along that axis.
    const int A = perm_[X] + Y, AA = perm_[A] + Z, AB = perm_[A + 1] + Z;
    const int B = perm_[X + 1] + Y, BA = perm_[B] + Z, BB = perm_[B + 1] + Z;
    return lerp(w,
                lerp(v, lerp(u, grad(perm_[AA], x, y, z), grad(perm_[BA], x - 1, y, z)),
                     lerp(u, grad(perm_[AB], x, y - 1, z), grad(perm_[BB], x - 1, y - 1, z))),
                lerp(v, lerp(u, grad(perm_[AA + 1], x, y, z - 1), grad(perm_[BA + 1], x - 1, y, z - 1)),
                     lerp(u, grad(perm_[AB + 1], x, y - 1, z - 1),
                          grad(perm_[BB + 1], x - 1, y - 1, z - 1))));
  }

 private:
  // 6t^5 - 15t^4 + 10t^3 gives 0 at 0, 1 at 1 and 0.5 at 0.5, with flat first and second
  // derivatives at both ends.
  static float fade(float t) { return t * t * t * (t * (t * 6 - 15) + 10); }
  static float lerp(float t, float a, float b) { return a + t * (b - a); }
  static float grad(int hash, float x, float y, float z) {
    // Four hash bits pick a gradient; h 12 to 15 repeat four of the first twelve (12 gives x + y,
    // as 0 does).
    const int h = hash & 15;
    const float u = h < 8 ? x : y;
    const float v = h < 4 ? y : (h == 12 || h == 14 ? x : z);
    return ((h & 1) ? -u : u) + ((h & 2) ? -v : v);
  }
  int perm_[512];
};

// Thread CPU time, so that other processes on a shared machine do not count.
double cpuSeconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

template <typename F>
double timed(F&& f) {
  const double start = cpuSeconds();
  f();
  return cpuSeconds() - start;
}

void BM_Noise3DAgainstTextbookPerlin(benchmark::State& state) {
  // Interleaved x, y, z per sample: 3,000,000 floats, drawn once before any timing.
  std::vector<float> points(3 * kSamples);
  std::mt19937 random(5);
  std::uniform_real_distribution<float> coordinate(-5000.0f, 5000.0f);
  for (float& v : points) v = coordinate(random);
  creator3d::resetNoiseTable();
  const creator3d::NoiseId noise = creator3d::createNoise();
  const TextbookPerlin textbook;
  // Only the textbook path scales here; getNoise3D gets raw coordinates, and 5000 × 0.01 puts
  // textbook samples within lattice cells -50 to 50.
  const float frequency = 0.01f;

  double tableSeconds = 0, textbookSeconds = 0;
  for (auto _ : state) {
    // Both loops feed one sum handed to DoNotOptimize, so neither loop's work can be dropped as
    // unused.
    float sum = 0;
    tableSeconds += timed([&] {
      for (int i = 0; i < kSamples; ++i)
        sum += creator3d::getNoise3D(noise, points[3 * i], points[3 * i + 1], points[3 * i + 2]);
    });
    textbookSeconds += timed([&] {
      for (int i = 0; i < kSamples; ++i)
        sum += textbook(points[3 * i] * frequency, points[3 * i + 1] * frequency,
                        points[3 * i + 2] * frequency);
    });
    benchmark::DoNotOptimize(sum);
  }
  // For example, 0.02 s over 1,000,000 samples gives 20 ns per sample.
  const double n = static_cast<double>(state.iterations()) * kSamples;
  state.counters["table_ns_per_sample"] = tableSeconds / n * 1e9;
  state.counters["textbook_ns_per_sample"] = textbookSeconds / n * 1e9;
  // Built from the summed totals, so 1.5 means the table path took half again the textbook time.
  state.counters["ratio"] = tableSeconds / textbookSeconds;
}
BENCHMARK(BM_Noise3DAgainstTextbookPerlin)->Unit(benchmark::kMillisecond);

}  // namespace
