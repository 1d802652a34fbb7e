// Whether an emitter keeps the open scene's frames coming: only while it has something alive,
// owed or still drawn. An emitter at rest (none spawned, all expired) changes nothing at an
// update, so a view showing it may sleep; a spawn, a new rate or a burst wakes it.
#include "particle_fixture.h"

#include "creator3d.h"

namespace creator3d::test {
namespace {

class ParticleWake : public ParticleLayer {
 protected:
  // Whether `updates` updates of 16 ms changed the frame count.
  bool updatesChangeFrames(int updates) {
    const uint64_t before = frameChangeCount();
    for (int i = 0; i < updates; ++i) updateParticles(0.016f);
    return frameChangeCount() != before;
  }
};

TEST_F(ParticleWake, AnEmitterWithNothingAliveLetsTheSceneRest) {
  struct Case {
    const char* name;
    std::initializer_list<float> records;
  };
  const Case cases[] = {
      {"rate 0, points", {3, 1, 0}},
      {"rate 0, billboards", {3, 1, 0, 15, 1, 1}},
      {"rate 0, ribbon", {3, 1, 0, 15, 1, 2}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const EntityId entity = makeEmitter(100, c.records);
    updateParticles(0.016f);  // builds the geometry
    EXPECT_FALSE(advancesWithTime());
    EXPECT_FALSE(updatesChangeFrames(10)) << "an emitter that never spawned changed the picture";
    EXPECT_FALSE(advancesWithTime());

    // A burst wakes the scene; its particles move it until the last has expired and the
    // picture without them was drawn.
    configure(entity, {2, 2, 0.05f, 0.05f});
    spawnParticles(entity, 3);
    EXPECT_TRUE(advancesWithTime()) << "owed spawns";
    EXPECT_TRUE(updatesChangeFrames(1));
    EXPECT_EQ(state(entity).count, 3u);
    EXPECT_TRUE(advancesWithTime()) << "live particles";
    EXPECT_TRUE(updatesChangeFrames(5)) << "the particles expired and left the picture";
    EXPECT_EQ(state(entity).count, 0u);
    EXPECT_FALSE(advancesWithTime()) << "all expired";
    EXPECT_FALSE(updatesChangeFrames(10)) << "an emitter whose particles expired changed the picture";

    // A rate wakes it again.
    configure(entity, {3, 1, 100});
    EXPECT_TRUE(advancesWithTime());
    EXPECT_TRUE(updatesChangeFrames(2));
    destroyParticleSystem(entity);
    EXPECT_FALSE(advancesWithTime());
  }
}

}  // namespace
}  // namespace creator3d::test
