// The configuration record stream: what each record changes, what it prints when refused, and
// how the stream ends.
#include "particle_fixture.h"
#include "particles/particles_random.h"

#include <cmath>
#include <functional>
#include <limits>

namespace creator3d::test {
namespace {

using filament::math::float3;
using filament::math::float4;

// One record stream, the exact text it must print, and an optional check run on the emitter
// afterwards; a null check means only the printed text is tested.
struct ConfigCase {
  const char* what;
  std::vector<float> records;
  std::string printed;
  std::function<void(const ParticleSystem&)> expect;
};

class ParticleConfig : public ParticleLayer {};

TEST_F(ParticleConfig, RecordsApplyOrPrintTheirMessage) {
  // NaN serves both as a value, refused like a negative rate, and as a count, read as 0.
  constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
  // Each record is a tag, a float count and that many values. The refused cases show the defaults
  // left in place, such as rate 5 and lifetime 5. A count that is negative or NaN reads as 0, a
  // fraction is cut to 1, and 1e30 exceeds what is left.
  const std::vector<ConfigCase> cases = {
      {"rate", {3, 1, 20}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 20); }},
      {"negative rate", {3, 1, -1}, "[particles] rate: bad record\n", [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 5); }},
      {"NaN rate", {3, 1, kNaN}, "[particles] rate: bad record\n", [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 5); }},
      {"empty rate", {3, 0}, "[particles] rate: bad record\n", [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 5); }},
      {"truncated", {2, 2, 1}, "[particles] config: truncated record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.lifetimeMin, 5); }},
      {"unknown tag skipped, next applies", {42, 2, 0, 0, 3, 1, 10}, "",
       [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 10); }},
      {"tag 0 skipped", {0, 1, 7, 3, 1, 10}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 10); }},
      {"one trailing float", {3, 1, 10, 99}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 10); }},
      {"after a refused record", {3, 1, -1, 7, 1, 0.5f}, "[particles] rate: bad record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.drag, 0.5f); }},
      {"truncation ends the stream", {3, 1, 10, 7, 5, 1, 3, 1, 30}, "[particles] config: truncated record\n",
       [](const ParticleSystem& e) {
         // {3,1,10} applies, then the drag record claims 5 values with only 4 left, so the stream
         // stops there and the later {3,1,30} never runs.
         EXPECT_EQ(e.rate, 10);
         EXPECT_EQ(e.drag, 0);
       }},
      {"huge count is a truncated record", {3, 1e30f, 10}, "[particles] config: truncated record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 5); }},
      {"negative count is 0", {7, -3, 3, 1, 10}, "[particles] drag: bad record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 10); }},
      {"fractional count truncates", {3, 1.9f, 12}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 12); }},
      {"NaN count is 0", {13, kNaN, 3, 1, 11}, "[particles] inheritVelocity: bad record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.rate, 11); }},
      {"box shape", {1, 7, 1, -1, -2, -3, 1, 2, 3}, "",
       [](const ParticleSystem& e) {
         // Count 7 is the kind 1 and six values, -1,-2,-3 then 1,2,3, stored from values[0] to
         // values[5].
         EXPECT_EQ(e.shape.kind, 1);
         EXPECT_EQ(e.shape.values[0], -1);
         EXPECT_EQ(e.shape.values[5], 3);
       }},
      {"point shape clears unused values", {1, 7, 1, 1, 1, 1, 2, 2, 2, 1, 4, 0, 5, 6, 7}, "",
       [](const ParticleSystem& e) {
         // A box record is followed by {1,4,0,5,6,7}: kind 0 takes three values, and the box's
         // values[3] to values[5] are zeroed.
         EXPECT_EQ(e.shape.kind, 0);
         EXPECT_EQ(e.shape.values[0], 5);
         EXPECT_EQ(e.shape.values[3], 0);
         EXPECT_EQ(e.shape.values[5], 0);
       }},
      {"disc shape", {1, 5, 2, 0, 1, 0, 3}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.shape.values[3], 3); }},
      {"shape kind 3", {1, 4, 3, 0, 0, 0}, "[particles] shape: bad record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.shape.kind, 0); }},
      {"box shape too short", {1, 6, 1, 0, 0, 0, 1, 1}, "[particles] shape: bad record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.shape.kind, 0); }},
      {"empty shape", {1, 0}, "[particles] shape: bad record\n", nullptr},
      {"lifetime", {2, 2, 1, 3}, "",
       [](const ParticleSystem& e) {
         // Record {2,2,1,3}: count 2 gives minimum 1 and maximum 3; a minimum of 0 or a maximum
         // below the minimum is refused.
         EXPECT_EQ(e.lifetimeMin, 1);
         EXPECT_EQ(e.lifetimeMax, 3);
       }},
      {"lifetime minimum 0", {2, 2, 0, 3}, "[particles] lifetime: bad record\n", nullptr},
      {"lifetime maximum below minimum", {2, 2, 2, 1}, "[particles] lifetime: bad record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.lifetimeMax, 5); }},
      {"fixed direction takes its length as speed", {4, 6, 1, 0, 2, 0, 0, 0}, "",
       [](const ParticleSystem& e) {
         // The fixed vector (0,2,0) is stored as the unit (0,1,0) with its length 2 as both
         // speeds, overriding the record's 0,0.
         EXPECT_EQ(e.velocity.kind, 1);
         EXPECT_EQ(e.velocity.vector, float3(0, 1, 0));
         EXPECT_EQ(e.velocity.speedMin, 2);
         EXPECT_EQ(e.velocity.speedMax, 2);
       }},
      {"zero fixed direction is random", {4, 6, 1, 0, 0, 0, 1, 3}, "",
       [](const ParticleSystem& e) {
         // A fixed kind with a zero vector falls back to kind 0 and keeps the record's speeds 1
         // and 3.
         EXPECT_EQ(e.velocity.kind, 0);
         EXPECT_EQ(e.velocity.speedMin, 1);
         EXPECT_EQ(e.velocity.speedMax, 3);
       }},
      {"velocity too short", {4, 5, 1, 0, 1, 0, 1}, "[particles] velocity: bad record\n", nullptr},
      {"velocity keeps the jitter", {5, 5, 1, 0.1f, 0.2f, 0.3f, 0.4f, 4, 6, 2, 0, 0, 0, 1, 1}, "",
       [](const ParticleSystem& e) {
         // The later velocity record of kind 2 leaves the jitter set by the velocityRnd record on.
         EXPECT_TRUE(e.velocity.jitter);
         EXPECT_EQ(e.velocity.jitterMax[1], 0.4f);
         EXPECT_EQ(e.velocity.kind, 2);
       }},
      {"jitter too short", {5, 4, 1, 0, 0, 0}, "[particles] velocityRnd: bad record\n", nullptr},
      {"acceleration", {6, 3, 0, -9.8f, 0}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.acceleration.y, -9.8f); }},
      {"acceleration too short", {6, 2, 0, 1}, "[particles] acceleration: bad record\n", nullptr},
      {"noise", {8, 3, 0.5f, 2, 3}, "",
       [](const ParticleSystem& e) {
         // Record {8,3,0.5,2,3}: a nonzero strength switches noise on, then frequency 2 and speed
         // 3 are stored.
         EXPECT_TRUE(e.noiseOn);
         EXPECT_EQ(e.noise.frequency, 2);
         EXPECT_EQ(e.noiseSpeed, 3);
       }},
      {"noise strength 0 is off, frequency 0 keeps it", {8, 3, 0, 0, 1}, "",
       [](const ParticleSystem& e) {
         // Strength 0 turns noise off, and frequency 0 leaves the default 0.01 in place instead of
         // storing 0.
         EXPECT_FALSE(e.noiseOn);
         EXPECT_EQ(e.noise.frequency, 0.01f);
       }},
      {"noise too short", {8, 2, 1, 1}, "[particles] noise: bad record\n", nullptr},
      {"seed 0 changes nothing", {9, 1, 0}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.randomSeed, splitMix64(e.entity)); }},
      {"seed", {9, 1, 7}, "",
       [](const ParticleSystem& e) {
         // Seed 7 replaces the entity-derived default, and the noise seed takes the low 32 bits of
         // the resulting randomSeed.
         EXPECT_EQ(e.randomSeed, 0x63CBE1E459320DD7ull);
         EXPECT_EQ(e.noise.seed, 0x59320DD7);
       }},
      {"empty seed", {9, 0}, "[particles] seed: bad record\n", nullptr},
      {"parameter curve", {10, 11, 2, 1, 0.5f, 0.5f, 2, 0, 0, 0, 1, 1, 2}, "",
       [](const ParticleSystem& e) {
         // Index 2, additive 1, two header values 0.5, key count 2, then two keys of three floats
         // each, (0,0,0) and (1,1,2).
         const PsCurve<float>& c = e.parameterCurves[2];
         EXPECT_EQ(c.keyCount, 2);
         EXPECT_EQ(c.additive, 1);
         EXPECT_EQ(c.random, 1);
         EXPECT_EQ(c.b[1], 2);
       }},
      {"parameter curve times not increasing", {10, 11, 0, 0, 1, 1, 2, 0.5f, 1, 1, 0.4f, 2, 2},
       "[particles] paramCurve: bad record\n", [](const ParticleSystem& e) { EXPECT_EQ(e.parameterCurves[0].keyCount, 0); }},
      {"parameter curve index 4", {10, 5, 4, 0, 1, 1, 0}, "[particles] paramCurve: bad record\n", nullptr},
      {"parameter curve nine keys", {10, 5, 0, 0, 1, 1, 9}, "[particles] paramCurve: bad record\n", nullptr},
      {"parameter curve keys missing", {10, 7, 0, 0, 1, 1, 1, 0, 1}, "[particles] paramCurve: bad record\n", nullptr},
      {"parameter curve time past 1", {10, 8, 0, 0, 1, 1, 1, 1.5f, 1, 1}, "[particles] paramCurve: bad record\n", nullptr},
      {"colour curve", {11, 18, 1, 0, 0, 1, 1, 1, 0, 1, 1, 0.5f, 0, 1, 0, 1, 0, 1, 0, 1}, "",
       [](const ParticleSystem& e) {
         EXPECT_EQ(e.colourCurve.keyCount, 1);
         EXPECT_EQ(e.colourCurve.random, 0);
         EXPECT_EQ(e.colourCurve.baseMax, float4(1, 1, 0, 1));
       }},
      {"colour curve too short", {11, 8, 1, 1, 1, 1, 1, 1, 1, 1}, "[particles] colorCurve: bad record\n", nullptr},
      {"colour curve keys missing", {11, 9, 1, 1, 1, 1, 1, 1, 1, 1, 1}, "[particles] colorCurve: bad record\n", nullptr},
      {"space", {12, 1, 1}, "", [](const ParticleSystem& e) { EXPECT_TRUE(e.worldSpace); }},
      {"empty space", {12, 0}, "[particles] space: bad record\n", nullptr},
      {"inherit velocity", {13, 1, 0.5f}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.inheritVelocity, 0.5f); }},
      {"rate over distance", {14, 1, 4}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.rateOverDistance, 4); }},
      {"negative rate over distance", {14, 1, -4}, "[particles] rateOverDistance: bad record\n", nullptr},
      {"render mode", {15, 1, 2}, "", [](const ParticleSystem& e) { EXPECT_EQ(e.renderMode, kRenderRibbon); }},
      {"render mode 3", {15, 1, 3}, "[particles] renderMode: bad record\n",
       [](const ParticleSystem& e) { EXPECT_EQ(e.renderMode, kRenderPoints); }},
      {"every message in order", {3, 0, 7, 0, 15, 1, 9}, "[particles] rate: bad record\n[particles] drag: bad record\n[particles] renderMode: bad record\n", nullptr},
  };
  // Every case gets a fresh emitter with room for 100 particles, so no record carries over between
  // cases.
  for (const ConfigCase& c : cases) {
    const EntityId entity = makeEmitter(100);
    // Output is captured around the call alone, so the comparison sees only what the configuration
    // printed.
    const std::string printed = printedBy([&] {
      setParticleSystemConfig(entity, c.records.data(), static_cast<uint32_t>(c.records.size()));
    });
    EXPECT_EQ(printed, c.printed) << c.what;
    if (c.expect) c.expect(emitter(entity));
    // HasFailure stays true once any case fails, so the loop stops at the first failing case and
    // names it.
    if (::testing::Test::HasFailure()) FAIL() << "case: " << c.what;
  }
}

TEST_F(ParticleConfig, ShortStreamsAndMissingEmittersDoNothing) {
  const EntityId entity = makeEmitter(100);
  const EntityId bare = createEntity();
  const std::string printed = printedBy([&] {
    const float one[] = {3};
    // A single float is too short for a tag and count and prints nothing.
    setParticleSystemConfig(entity, one, 1);
    // A null pointer with a nonzero count prints nothing and changes nothing.
    setParticleSystemConfig(entity, nullptr, 5);
    const float rate[] = {3, 1, 20};
    // An entity without an emitter takes the records silently and gains no emitter.
    setParticleSystemConfig(bare, rate, 3);
    setParticleSystemConfig(entity, rate, 2);  // the count given, not the array's size, bounds it
  });
  // Only the count-2 call prints: its tag and count fit but the value does not.
  EXPECT_EQ(printed, "[particles] config: truncated record\n");
  EXPECT_EQ(emitter(entity).rate, 5);
  // The bare entity still has no emitter after being configured.
  EXPECT_EQ(getParticleSystem(bare), nullptr);
}

TEST_F(ParticleConfig, ChangingSpaceOrModeEmptiesTheParticles) {
  // Rate 0, so only explicit spawns make particles.
  const EntityId entity = makeEmitter(100, {3, 1, 0});
  spawnParticles(entity, 3);
  updateParticles(0.1f);
  ASSERT_EQ(state(entity).count, 3u);
  // Space 0 and mode 0 match the defaults, so the particles survive.
  configure(entity, {12, 1, 0, 15, 1, 0});  // the same space and mode: kept
  EXPECT_EQ(state(entity).count, 3u);
  // Mode 1 differs from the current mode 0, so the particles are emptied.
  configure(entity, {15, 1, 1});
  EXPECT_EQ(state(entity).count, 0u);
  spawnParticles(entity, 2);
  updateParticles(0.1f);
  ASSERT_EQ(state(entity).count, 2u);
  // Set directly so the space change below can be seen to clear it.
  emitter(entity).previousPositionValid = true;
  configure(entity, {12, 1, 1});
  EXPECT_EQ(state(entity).count, 0u);
  EXPECT_FALSE(emitter(entity).previousPositionValid);
}

}  // namespace
}  // namespace creator3d::test
