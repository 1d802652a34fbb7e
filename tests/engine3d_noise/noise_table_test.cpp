/*
 * Tests the generator table behind the id-based noise functions: createNoise hands out ids
 * counting up from 0, each with the default settings, and the setters, getNoiseSettings and
 * getNoise2D/3D each address one generator by id. The fixture calls resetNoiseTable before and
 * after every test, so ids start again at 0. An id naming no generator is ignored by the setters,
 * makes the samplers answer 0 and makes getNoiseSettings answer false. The octave and gain setters
 * keep fractalBounding equal to the reciprocal of the sum of |gain|^i over the octaves, whichever
 * of them is called last.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>

#include "creator3d_noise.h"

namespace creator3d {
namespace {

class NoiseTable : public ::testing::Test {
 protected:
  void SetUp() override { resetNoiseTable(); }
  void TearDown() override { resetNoiseTable(); }
};

TEST_F(NoiseTable, IdsCountUpFromZeroWithTheDefaultSettings) {
  EXPECT_EQ(createNoise(), 0u);
  EXPECT_EQ(createNoise(), 1u);
  EXPECT_EQ(noiseCount(), 2u);
  NoiseSettings s;
  ASSERT_TRUE(getNoiseSettings(1, &s));
  EXPECT_EQ(s.seed, 1337);
  EXPECT_FLOAT_EQ(s.frequency, 0.01f);
  EXPECT_EQ(s.octaves, 1);
  EXPECT_FLOAT_EQ(s.lacunarity, 2.0f);
  EXPECT_FLOAT_EQ(s.gain, 0.5f);
  // (0, 0) is a lattice point, where the sample is exactly 0.
  EXPECT_EQ(getNoise2D(0, 0.0f, 0.0f), 0.0f);
}

TEST_F(NoiseTable, IdsNamingNoGeneratorChangeNothingAndAnswerZero) {
  const NoiseId id = createNoise();
  // Asserting a nonzero value here shows that the zeros answered for bad ids below come from the
  // missing generator and not from the point.
  ASSERT_NE(getNoise3D(id, 31.7f, -12.2f, 5.5f), 0.0f);
  for (NoiseId bad : {1u, 2u, 1000u, std::numeric_limits<uint32_t>::max()}) {
    SCOPED_TRACE(bad);
    setNoiseFrequency(bad, 3.0f);
    setNoiseOctaves(bad, 4);
    setNoiseFractalLunacrity(bad, 3.0f);
    setNoiseFractalGain(bad, 0.25f);
    EXPECT_EQ(getNoise2D(bad, 31.7f, -12.2f), 0.0f);
    EXPECT_EQ(getNoise3D(bad, 31.7f, -12.2f, 5.5f), 0.0f);
    // A bad id is answered false even with a null output pointer.
    EXPECT_FALSE(getNoiseSettings(bad, nullptr));
  }
  // The setters called with bad ids created no generators.
  EXPECT_EQ(noiseCount(), 1u);
  NoiseSettings s;
  ASSERT_TRUE(getNoiseSettings(id, &s));
  EXPECT_FLOAT_EQ(s.frequency, 0.01f);
  EXPECT_EQ(s.octaves, 1);
}

TEST_F(NoiseTable, SettersReachOnlyTheirGenerator) {
  const NoiseId a = createNoise();
  const NoiseId b = createNoise();
  setNoiseFrequency(b, 0.5f);
  setNoiseOctaves(b, 3);
  setNoiseFractalLunacrity(b, 2.5f);
  setNoiseFractalGain(b, 0.25f);
  NoiseSettings sa, sb;
  ASSERT_TRUE(getNoiseSettings(a, &sa));
  ASSERT_TRUE(getNoiseSettings(b, &sb));
  EXPECT_FLOAT_EQ(sa.frequency, 0.01f);
  EXPECT_EQ(sa.octaves, 1);
  EXPECT_FLOAT_EQ(sb.frequency, 0.5f);
  EXPECT_EQ(sb.octaves, 3);
  EXPECT_FLOAT_EQ(sb.lacunarity, 2.5f);
  EXPECT_FLOAT_EQ(sb.gain, 0.25f);
  // Three octaves at gain 0.25 sum to 1 + 0.25 + 0.0625 = 1.3125, and the bounding is its
  // reciprocal.
  EXPECT_FLOAT_EQ(sb.fractalBounding, 1.0f / 1.3125f);
  // Exact equality: the table samples with the very settings it stores.
  EXPECT_EQ(getNoise3D(b, 10.3f, 4.1f, 7.9f), sampleNoise3D(sb, 10.3f, 4.1f, 7.9f));
}

// Octave counts: at most one switches the fractal off; the bounding follows the count and the
// gain, whichever is set last.
TEST_F(NoiseTable, OctavesAndGainKeepTheBoundingInStep) {
  struct Case {
    int32_t octaves;
    float gain;
    int32_t wantOctaves;
    float wantBounding;
  };
  // Worked sums: {2, 0.5} gives 1 + 0.5 = 1.5, so 1/1.5; {4, 1} gives 4, so 0.25. Counts of 1 or
  // less become 1 with bounding 1, and INT32_MAX is clamped to kMaxNoiseOctaves, giving
  // 1/kMaxNoiseOctaves at gain 1.
  const Case cases[] = {
      {3, 0.5f, 3, 1.0f / 1.75f},
      {2, 0.5f, 2, 1.0f / 1.5f},
      {3, 0.25f, 3, 1.0f / 1.3125f},
      {3, -0.5f, 3, 1.0f / 1.75f},  // the bounding uses |gain|
      {4, 1.0f, 4, 0.25f},
      {1, 0.5f, 1, 1.0f},
      {0, 0.5f, 1, 1.0f},
      {-7, 0.5f, 1, 1.0f},
      {std::numeric_limits<int32_t>::min(), 0.5f, 1, 1.0f},
      {std::numeric_limits<int32_t>::max(), 1.0f, kMaxNoiseOctaves, 1.0f / kMaxNoiseOctaves},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.octaves << " octaves, gain " << c.gain);
    // Octaves first, then the gain...
    const NoiseId n = createNoise();
    setNoiseOctaves(n, c.octaves);
    setNoiseFractalGain(n, c.gain);
    NoiseSettings s;
    ASSERT_TRUE(getNoiseSettings(n, &s));
    EXPECT_EQ(s.octaves, c.wantOctaves);
    EXPECT_FLOAT_EQ(s.fractalBounding, c.wantBounding);
    // ...and the other way round.
    const NoiseId m = createNoise();
    setNoiseFractalGain(m, c.gain);
    setNoiseOctaves(m, c.octaves);
    ASSERT_TRUE(getNoiseSettings(m, &s));
    EXPECT_EQ(s.octaves, c.wantOctaves);
    EXPECT_FLOAT_EQ(s.fractalBounding, c.wantBounding);
  }
}

TEST_F(NoiseTable, NonFiniteSettingsChangeNothing) {
  const NoiseId n = createNoise();
  // Three octaves at the default gain 0.5 give a bounding of 1/1.75, so a bounding left unchanged
  // shows that the rejected gains were not applied.
  setNoiseOctaves(n, 3);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  for (float bad : {nan, inf, -inf}) {
    setNoiseFrequency(n, bad);
    setNoiseFractalLunacrity(n, bad);
    setNoiseFractalGain(n, bad);
  }
  NoiseSettings s;
  ASSERT_TRUE(getNoiseSettings(n, &s));
  EXPECT_FLOAT_EQ(s.frequency, 0.01f);
  EXPECT_FLOAT_EQ(s.lacunarity, 2.0f);
  EXPECT_FLOAT_EQ(s.gain, 0.5f);
  EXPECT_FLOAT_EQ(s.fractalBounding, 1.0f / 1.75f);
  // The generator still samples after the rejected settings.
  EXPECT_NE(getNoise3D(n, 123.4f, 56.7f, 8.9f), 0.0f);
}

}  // namespace
}  // namespace creator3d
