#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "creator3d_noise.h"

namespace creator3d {
namespace {

NoiseSettings withFrequency(float frequency) {
  NoiseSettings s;
  s.frequency = frequency;
  return s;
}

// The 3D domain transform, an involution: applying it to a point gives the lattice coordinate
// the sample is taken at, and applying it to a lattice coordinate gives the point that lands
// there.
void transform(float& x, float& y, float& z) {
  const float r = (x + y + z) * (2.0f / 3.0f);
  x = r - x;
  y = r - y;
  z = r - z;
}

TEST(NoiseSampling, LatticePointsAreZero) {
  for (uint32_t seed : {0u, 1u, 1337u, 0xFFFFFFFFu}) {
    for (int i = -3; i <= 3; ++i) {
      for (int j = -3; j <= 3; ++j) {
        EXPECT_EQ(perlinNoise2D(seed, float(i * 97), float(j * 13)), 0.0f);
        EXPECT_EQ(perlinNoise3D(seed, float(i * 97), float(j * 13), float(i - j)), 0.0f);
      }
    }
  }
  const NoiseSettings s;
  EXPECT_EQ(sampleNoise2D(s, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(sampleNoise3D(s, 0.0f, 0.0f, 0.0f), 0.0f);
  EXPECT_EQ(sampleNoise2D(s, 300.0f, -700.0f), 0.0f);  // (3, -7) after the frequency
  // Between lattice points the noise is not zero.
  EXPECT_NE(sampleNoise2D(s, 50.0f, 50.0f), 0.0f);
}

// 3D samples are taken at the transformed point, 2D samples at the point itself.
TEST(NoiseSampling, DomainTransformIn3DOnly) {
  const NoiseSettings s = withFrequency(1.0f);
  const float points[][3] = {{0.3f, 0.7f, 0.1f}, {-2.25f, 4.5f, 1.125f}, {10.4f, -3.3f, 0.6f}};
  for (const auto& p : points) {
    float x = p[0], y = p[1], z = p[2];
    transform(x, y, z);
    EXPECT_FLOAT_EQ(sampleNoise3D(s, p[0], p[1], p[2]), perlinNoise3D(1337u, x, y, z));
    EXPECT_FLOAT_EQ(sampleNoise2D(s, p[0], p[1]), perlinNoise2D(1337u, p[0], p[1]));
  }
  // The points that land on lattice points are zeros although they are not on the lattice.
  const float lattice[][3] = {{1, 0, 0}, {0, 2, 0}, {2, -1, 4}};
  for (const auto& l : lattice) {
    float x = l[0], y = l[1], z = l[2];
    transform(x, y, z);
    ASSERT_NE(x, std::floor(x));
    EXPECT_NEAR(sampleNoise3D(s, x, y, z), 0.0f, 1e-5f);
    EXPECT_GT(std::fabs(perlinNoise3D(1337u, x, y, z)), 1e-3f);
  }
}

TEST(NoiseSampling, FrequencyScalesCoordinates) {
  for (float f : {0.01f, 0.5f, 1.0f, 3.0f, -0.25f}) {
    SCOPED_TRACE(f);
    const NoiseSettings s = withFrequency(f);
    for (float x : {0.37f, 12.9f, -40.2f}) {
      const float y = x * 0.61f + 1.3f, z = 2.2f - x;
      EXPECT_FLOAT_EQ(sampleNoise2D(s, x, y), perlinNoise2D(1337u, x * f, y * f));
      float tx = x * f, ty = y * f, tz = z * f;
      transform(tx, ty, tz);
      EXPECT_FLOAT_EQ(sampleNoise3D(s, x, y, z), perlinNoise3D(1337u, tx, ty, tz));
    }
  }
  // Frequency 0 samples the origin of the lattice everywhere.
  EXPECT_EQ(sampleNoise3D(withFrequency(0.0f), 5.0f, 6.0f, 7.0f), 0.0f);
}

// FBm: octave i uses seed + i at lacunarity^i times the coordinates with amplitude
// bounding * gain^i.
TEST(NoiseSampling, OctavesAddUpWithTheBounding) {
  struct Case {
    int32_t octaves;
    float lacunarity, gain;
  };
  for (const Case& c : {Case{2, 2.0f, 0.5f}, Case{3, 2.0f, 0.5f}, Case{5, 1.7f, 0.8f}}) {
    SCOPED_TRACE(c.octaves);
    NoiseSettings s = withFrequency(0.5f);
    s.lacunarity = c.lacunarity;
    setNoiseSettingsGain(s, c.gain);
    setNoiseSettingsOctaves(s, c.octaves);
    const float x = 3.3f, y = -1.6f, z = 0.45f;
    double want2 = 0.0, want3 = 0.0, amplitude = s.fractalBounding, scale = 1.0;
    float tx = x * 0.5f, ty = y * 0.5f, tz = z * 0.5f;
    transform(tx, ty, tz);
    for (int32_t i = 0; i < c.octaves; ++i) {
      const uint32_t seed = 1337u + uint32_t(i);
      const float k = float(scale);
      want2 += amplitude * perlinNoise2D(seed, x * 0.5f * k, y * 0.5f * k);
      want3 += amplitude * perlinNoise3D(seed, tx * k, ty * k, tz * k);
      amplitude *= c.gain;
      scale *= c.lacunarity;
    }
    EXPECT_NEAR(sampleNoise2D(s, x, y), want2, 1e-5);
    EXPECT_NEAR(sampleNoise3D(s, x, y, z), want3, 1e-5);
  }
}

TEST(NoiseSampling, SameSeedSameValuesOtherSeedOtherValues) {
  NoiseSettings a, b, c;
  c.seed = 1338;
  int differ2 = 0, differ3 = 0;
  for (int i = 0; i < 200; ++i) {
    const float x = i * 7.31f, y = i * -3.17f, z = i * 1.93f;
    EXPECT_EQ(sampleNoise2D(a, x, y), sampleNoise2D(b, x, y));
    EXPECT_EQ(sampleNoise3D(a, x, y, z), sampleNoise3D(b, x, y, z));
    differ2 += sampleNoise2D(a, x, y) != sampleNoise2D(c, x, y);
    differ3 += sampleNoise3D(a, x, y, z) != sampleNoise3D(c, x, y, z);
  }
  EXPECT_GT(differ2, 190);
  EXPECT_GT(differ3, 190);
}

// Values stay within -1..1 and use most of it, with a mean near 0; fractal sums are bounded
// the same way.
TEST(NoiseSampling, ValuesStayWithinMinusOneToOne) {
  std::mt19937 random(7);
  std::uniform_real_distribution<float> coordinate(-500.0f, 500.0f);
  for (int32_t octaves : {1, 4}) {
    SCOPED_TRACE(octaves);
    NoiseSettings s = withFrequency(1.0f);
    setNoiseSettingsOctaves(s, octaves);
    float lo2 = 0, hi2 = 0, lo3 = 0, hi3 = 0;
    double sum2 = 0, sum3 = 0;
    const int n = 200000;
    for (int i = 0; i < n; ++i) {
      const float x = coordinate(random), y = coordinate(random), z = coordinate(random);
      const float v2 = sampleNoise2D(s, x, y), v3 = sampleNoise3D(s, x, y, z);
      lo2 = std::min(lo2, v2);
      hi2 = std::max(hi2, v2);
      lo3 = std::min(lo3, v3);
      hi3 = std::max(hi3, v3);
      sum2 += v2;
      sum3 += v3;
    }
    EXPECT_GE(lo2, -1.0f);
    EXPECT_LE(hi2, 1.0f);
    EXPECT_GE(lo3, -1.0f);
    EXPECT_LE(hi3, 1.0f);
    EXPECT_LT(lo2, -0.5f);
    EXPECT_GT(hi2, 0.5f);
    EXPECT_LT(lo3, -0.5f);
    EXPECT_GT(hi3, 0.5f);
    EXPECT_NEAR(sum2 / n, 0.0, 0.02);
    EXPECT_NEAR(sum3 / n, 0.0, 0.02);
  }
}

// A small step changes the value a little, across cell walls too.
TEST(NoiseSampling, ContinuousAcrossCells) {
  const float step = 1e-3f;
  float worst2 = 0, worst3 = 0;
  for (int i = -20; i <= 20; ++i) {
    for (float offset : {0.0f, 0.25f, 0.5f}) {
      const float x = float(i) + offset, y = float(i) * 0.5f + 0.3f, z = 7.0f - float(i);
      for (float dx : {-step, step}) {
        worst2 = std::max(worst2, std::fabs(perlinNoise2D(5u, x + dx, y) - perlinNoise2D(5u, x, y)));
        worst2 = std::max(worst2, std::fabs(perlinNoise2D(5u, y, x + dx) - perlinNoise2D(5u, y, x)));
        worst3 = std::max(worst3, std::fabs(perlinNoise3D(5u, x + dx, y, z) - perlinNoise3D(5u, x, y, z)));
        worst3 = std::max(worst3, std::fabs(perlinNoise3D(5u, z, y, x + dx) - perlinNoise3D(5u, z, y, x)));
      }
    }
  }
  // The gradients have length at most sqrt(2), so slopes stay below a few units.
  EXPECT_LT(worst2, 5 * step);
  EXPECT_LT(worst3, 5 * step);
  EXPECT_GT(worst2, 0.0f);
  EXPECT_GT(worst3, 0.0f);
}

TEST(NoiseSampling, UnusableCoordinatesGiveZero) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const float huge = 1e12f;
  NoiseSettings fbm = withFrequency(1.0f);
  setNoiseSettingsOctaves(fbm, 6);
  for (const NoiseSettings& s : {withFrequency(1.0f), fbm, withFrequency(1e30f)}) {
    for (float bad : {nan, inf, -inf, huge, -huge, kNoiseLatticeLimit}) {
      SCOPED_TRACE(bad);
      EXPECT_EQ(sampleNoise2D(s, bad, 0.5f), 0.0f);
      EXPECT_EQ(sampleNoise2D(s, 0.5f, bad), 0.0f);
      EXPECT_EQ(sampleNoise3D(s, bad, 0.5f, 0.25f), 0.0f);
      EXPECT_EQ(sampleNoise3D(s, 0.5f, 0.25f, bad), 0.0f);
      EXPECT_EQ(perlinNoise2D(1u, bad, 0.5f), 0.0f);
      EXPECT_EQ(perlinNoise3D(1u, 0.5f, bad, 0.5f), 0.0f);
    }
  }
  // The last lattice cell still samples.
  EXPECT_NE(perlinNoise2D(1u, kNoiseLatticeLimit - 64.0f, 0.3f), 0.0f);
  EXPECT_NE(perlinNoise2D(1u, -kNoiseLatticeLimit + 64.0f, 0.3f), 0.0f);
}

// Extreme fractal settings still answer finite values: octaves that leave the lattice add
// nothing and sums that overflow give 0.
TEST(NoiseSampling, ExtremeFractalSettingsStayFinite) {
  const float lacunarities[] = {1e20f, -1e20f, 0.0f, 2.0f};
  const float gains[] = {1e30f, -1e30f, 0.0f, 3e38f};
  for (float lacunarity : lacunarities) {
    for (float gain : gains) {
      NoiseSettings s = withFrequency(1.0f);
      s.lacunarity = lacunarity;
      setNoiseSettingsGain(s, gain);
      setNoiseSettingsOctaves(s, kMaxNoiseOctaves);
      const float v2 = sampleNoise2D(s, 0.3f, 0.6f), v3 = sampleNoise3D(s, 0.3f, 0.6f, 0.1f);
      EXPECT_TRUE(std::isfinite(v2)) << lacunarity << " " << gain;
      EXPECT_TRUE(std::isfinite(v3)) << lacunarity << " " << gain;
    }
  }
}

// Recorded values: any change to hashing, gradients, fade, scaling, transform or fractal shows.
TEST(NoiseSampling, RecordedValuesPerKind) {
  struct Case {
    const char* kind;
    int32_t octaves;
    float x, y, z;
    float want;
  };
  const Case cases[] = {
      {"2D Perlin", 1, 1.5f, 2.25f, -3.75f, -0.173790082f},
      {"2D Perlin", 1, -17.3f, 42.1f, 8.8f, -0.212592199f},
      {"2D Perlin", 1, 123.45f, -67.89f, 0.5f, 0.475152254f},
      {"3D Perlin", 1, 1.5f, 2.25f, -3.75f, -0.0547613241f},
      {"3D Perlin", 1, -17.3f, 42.1f, 8.8f, -0.238154724f},
      {"3D Perlin", 1, 123.45f, -67.89f, 0.5f, -0.348181516f},
      {"2D FBm", 3, 1.5f, 2.25f, -3.75f, -0.038853243f},
      {"2D FBm", 3, -17.3f, 42.1f, 8.8f, -0.187567174f},
      {"2D FBm", 3, 123.45f, -67.89f, 0.5f, 0.297009528f},
      {"3D FBm", 3, 1.5f, 2.25f, -3.75f, -0.0702420771f},
      {"3D FBm", 3, -17.3f, 42.1f, 8.8f, -0.195352212f},
      {"3D FBm", 3, 123.45f, -67.89f, 0.5f, -0.294101298f},
  };
  for (const Case& c : cases) {
    NoiseSettings s = withFrequency(0.05f);
    setNoiseSettingsOctaves(s, c.octaves);
    const bool flat = c.kind[0] == '2';
    const float got = flat ? sampleNoise2D(s, c.x, c.y) : sampleNoise3D(s, c.x, c.y, c.z);
    EXPECT_NEAR(got, c.want, 1e-5f) << c.kind << " at " << c.x << ", " << c.y << ", " << c.z;
  }
}

}  // namespace
}  // namespace creator3d
