// The three generators against published reference outputs, and spawn sequences that repeat.
#include "particle_fixture.h"
#include "particles/particles_random.h"

namespace creator3d::test {
namespace {

TEST(ParticleRandom, SplitMix64MatchesTheReferenceSequence) {
  // The reference generator seeded with 0 adds the gamma before each mix.
  EXPECT_EQ(splitMix64(0), 0xE220A8397B1DCDAFull);
  EXPECT_EQ(splitMix64(0x9E3779B97F4A7C15ull), 0x6E789E6AA1B965F4ull);
  EXPECT_EQ(splitMix64(7), 0x63CBE1E459320DD7ull);
}

TEST(ParticleRandom, Pcg32MatchesTheReferenceDemo) {
  // The six expected values are the first outputs for seed 42 and stream 54, in order.
  Pcg32 random(42, 54);
  const uint32_t expected[] = {0xA15C02B7, 0x7B47F409, 0xBA1D3330, 0x83D2F293, 0xBFA4784B, 0xCBED606E};
  for (uint32_t value : expected) EXPECT_EQ(random.next(), value);
}

TEST(ParticleRandom, Lowbias32AndUnitFloats) {
  // Zero hashes to zero, so a zero input leaves no mark in the output.
  EXPECT_EQ(lowbias32(0), 0u);
  EXPECT_EQ(lowbias32(1), 0x688990C0u);
  EXPECT_EQ(lowbias32(0x78DDE6E4u), 0x6BA5A157u);
  EXPECT_EQ(lowbias32(12345), 0x912EFCF7u);
  // unitFloat keeps the top 24 bits and scales them by 2^-24: all ones gives the largest value
  // just below 1, and 0xFF, with no bits among the top 24, gives 0.
  EXPECT_EQ(unitFloat(0xFFFFFFFFu), 16777215.0f / 16777216.0f);
  EXPECT_EQ(unitFloat(0xFFu), 0.0f);
  EXPECT_EQ(parameterCurveKey(2), 0x3C6EF372u);
}

class SpawnSequence : public ParticleLayer {};

TEST_F(SpawnSequence, SeededBoxSpawnsGiveTheGoldenPositions) {
  // Seed record 7; the box is the unit cube, so positions are the spawn's first three draws.
  const EntityId entity = makeEmitter(10, {9, 1, 7, 1, 7, 1, 0, 0, 0, 1, 1, 1, 3, 1, 0});
  spawnParticles(entity, 2);
  updateParticles(0);
  const ParticleState s = state(entity);
  ASSERT_EQ(s.count, 2u);
  const float golden[] = {0.904464602470398f, 0.3042319416999817f, 0.5655158758163452f,
                          0.8021180033683777f, 0.02920609712600708f, 0.5270209312438965f};
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s.positions[i], golden[i]) << i;
  // The counter advances once for each particle actually spawned.
  EXPECT_EQ(emitter(entity).spawnCounter, 2u);
}

TEST_F(SpawnSequence, SameSeedSameSequenceRelativeToTheEmitter) {
  const std::initializer_list<float> settings = {9, 1, 1234, 1, 7, 1, -1, -1, -1, 1, 1, 1, 3, 1, 0,
                                                 4, 6, 0, 0, 0, 0, 1, 4, 2, 2, 1, 3};
  const EntityId a = makeEmitter(50, settings);
  const EntityId b = makeEmitter(50, settings);
  // Emitter b is moved away, yet its state must equal a's, because positions and velocities are
  // reported relative to the emitter.
  setPosition(b, 10, -3, 2);
  for (int frame = 0; frame < 3; ++frame) {
    spawnParticles(a, 4);
    spawnParticles(b, 4);
    updateParticles(0.1f);
  }
  const ParticleState sa = state(a), sb = state(b);
  ASSERT_EQ(sa.count, 12u);
  EXPECT_EQ(sa.positions, sb.positions);
  EXPECT_EQ(sa.velocities, sb.velocities);
  EXPECT_EQ(sa.ages, sb.ages);
  // Without the seed record each entity seeds from its own id.
  const EntityId c = makeEmitter(50, {1, 7, 1, -1, -1, -1, 1, 1, 1, 3, 1, 0});
  spawnParticles(c, 12);
  updateParticles(0);
  // Without the seed record, c's positions must differ from those of the seeded run.
  EXPECT_NE(state(c).positions, std::vector<float>(sa.positions.begin(), sa.positions.end()));
  // The seed is the entity id passed through splitMix64.
  EXPECT_EQ(emitter(c).randomSeed, splitMix64(c));
}

TEST_F(SpawnSequence, SpawnsPastTheCapacityDoNotCountAttempts) {
  const EntityId entity = makeEmitter(3, {3, 1, 0});
  spawnParticles(entity, 10);
  updateParticles(0);
  // With capacity 3, only 3 of the 10 requested spawns happen, and the counter counts only those.
  EXPECT_EQ(state(entity).count, 3u);
  EXPECT_EQ(emitter(entity).spawnCounter, 3u);
}

}  // namespace
}  // namespace creator3d::test
