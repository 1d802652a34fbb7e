// Emitters in the engine's count, on the no-op backend: each emitter takes its own share, also the
// second one an entity gets while its first stands in another scene's record, and each gives its
// share back when it goes: destroyed with its entity, or dropped when a move meets the other. A
// new render mode's buffers replace the old ones under the emitter's share.
#include "particle_fixture.h"

#include "engine_ledger.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace creator3d::test {
namespace {

using ParticleLedger = ParticleLayer;

size_t emittersOf(EntityId entity) {
  LayerState& state = layer();
  size_t count = state.nullScene.particleSystems.count(entity);
  for (const auto& scene : state.scenes) count += scene->particleSystems.count(entity);
  return count;
}

// What emitters hold: handles and frame bytes (their entities are counted apart).
struct Held {
  uint64_t small, medium, large, frame;
  bool operator==(const Held&) const = default;
  Held operator-(const Held& o) const { return {small - o.small, medium - o.medium, large - o.large, frame - o.frame}; }
  Held times(uint64_t n) const { return {small * n, medium * n, large * n, frame * n}; }
};
Held held() {
  const EngineCost cost = ledgerHeld();
  return {cost.smallHandles, cost.mediumHandles, cost.largeHandles, cost.frameBytes};
}
void PrintTo(const Held& h, std::ostream* out) {
  *out << "{small " << h.small << ", medium " << h.medium << ", large " << h.large << ", frame bytes " << h.frame << "}";
}

// One emitter's share.
Held emitterShare(uint32_t instance) {
  const EntityId probe = createEntity();
  const Held before = held();
  createParticleSystem(probe, instance, 10);
  const Held share = held() - before;
  destroyEntity(probe);
  EXPECT_EQ(held(), before) << "a lone emitter gives its share back";
  return share;
}

// The entity is shown by a second scene, which takes its emitter along; leaving that scene puts
// the emitter in the scene-less record, while the open scene still shows the entity and so gets
// an emitter of its own at the next creation.
EntityId entityWithTwoEmitters(SceneId open, SceneId other, uint32_t instance) {
  const EntityId entity = createEntity();
  addEntityToScene(open, entity);
  createParticleSystem(entity, instance, 10);
  addEntityToScene(other, entity);
  removeEntityFromScene(other, entity);
  createParticleSystem(entity, instance, 10);
  return entity;
}

TEST_F(ParticleLedger, EachEmitterOfAnEntityTakesItsShareAndGivesItBackWhenItGoes) {
  const SceneId other = createScene();
  const Held share = emitterShare(instance_);
  ASSERT_GT(share.large, 0u);
  const Held before = held();
  const EntityId entity = entityWithTwoEmitters(scene_, other, instance_);
  ASSERT_EQ(emittersOf(entity), 2u);
  EXPECT_EQ(held() - before, share.times(2)) << "two emitters, two shares";
  destroyEntity(entity);
  EXPECT_EQ(emittersOf(entity), 0u);
  EXPECT_EQ(held(), before) << "both shares given back";
}

TEST_F(ParticleLedger, AnEmitterDroppedByAMoveGivesItsShareBack) {
  const SceneId other = createScene();
  const Held share = emitterShare(instance_);
  const Held before = held();
  const EntityId entity = entityWithTwoEmitters(scene_, other, instance_);
  ASSERT_EQ(emittersOf(entity), 2u);
  // Shown by the second scene again and leaving it: the emitter it takes along meets the one in
  // the scene-less record and is dropped.
  addEntityToScene(other, entity);
  removeEntityFromScene(other, entity);
  ASSERT_EQ(emittersOf(entity), 1u);
  EXPECT_EQ(held() - before, share) << "one emitter, one share";
  destroyEntity(entity);
  EXPECT_EQ(held(), before);
}

// A move that drops one emitter destroys the buffers of the one it keeps as well, and their share
// goes with them: with the engine all but full, the kept emitter builds its buffers again at its
// next update in the room they left.
TEST_F(ParticleLedger, AnEmitterKeptByAMoveBuildsItsBuffersAgainInTheRoomTheyLeft) {
  const SceneId other = createScene();
  const Held share = emitterShare(instance_);
  const Held before = held();
  // Two emitters of one entity, each with its buffers built in the open scene.
  const EntityId entity = makeEmitter(10);
  updateParticles(0.1f);
  addEntityToScene(other, entity);
  removeEntityFromScene(other, entity);
  createParticleSystem(entity, instance_, 10);
  configure(entity, {});
  updateParticles(0.1f);
  ASSERT_EQ(emittersOf(entity), 2u);
  const LedgerKey rest{Made::Texture, uint64_t{1} << 40};
  ASSERT_TRUE(ledgerTake("test", rest, {.largeHandles = kEngineBounds.largeHandles - ledgerHeld().largeHandles}));
  const Held full = held();
  addEntityToScene(other, entity);
  removeEntityFromScene(other, entity);
  ASSERT_EQ(emittersOf(entity), 1u);
  // The kept emitter stands in the scene-less record: the entity leaves the open scene and comes
  // back to it, bringing the emitter along to update there.
  removeEntityFromScene(scene_, entity);
  addEntityToScene(scene_, entity);
  const std::string printed = printedBy([] { updateParticles(0.1f); });
  EXPECT_EQ(printed, "");
  EXPECT_NE(emitter(entity).vertexBuffer, nullptr) << "the kept emitter draws again";
  EXPECT_EQ(full - held(), share) << "one emitter, one share";
  ledgerGiveBack(rest);
  destroyEntity(entity);
  EXPECT_EQ(held(), before);
}

// The old buffers of an emitter whose render mode changed wait for the driver beside the new ones
// its next update makes: with the engine all but full, the update waits for the driver where the
// new ones would not fit beside them, and refuses them where nothing it waits for makes room. A
// refused emitter draws on as it was.
TEST_F(ParticleLedger, ANewRenderModesBuffersReplaceTheOldOnesUnderTheEmittersShare) {
  constexpr int kEmitters = 6;
  const std::string refused =
      "[creator-gl] setParticleSystemConfig refused: it needs 1 vertex buffers and textures, the engine holds "
      "5632, and may hold 5632\n";
  struct Case {
    const char* name;
    uint64_t roomLeft;  // large handles left beside what the emitters hold
    bool rebuilt;
    std::string printed;
  } cases[] = {{"one handle left", 1, true, ""}, {"none left", 0, false, refused}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<EntityId> entities;
    for (int i = 0; i < kEmitters; ++i) entities.push_back(makeEmitter(10));
    updateParticles(0.1f);  // their first buffers, taken when they were made
    const LedgerKey rest{Made::Texture, uint64_t{1} << 40};
    ASSERT_TRUE(ledgerTake("test", rest,
                           {.largeHandles = kEngineBounds.largeHandles - ledgerHeld().largeHandles - c.roomLeft}));
    const Held before = held();
    const uint64_t waits = ledgerWaits();
    for (const EntityId entity : entities) configure(entity, {15, 1, kRenderBillboards});
    const std::string printed = printedBy([] { updateParticles(0.1f); });
    // A refusal's first line comes at once (later ones at most once a second).
    EXPECT_EQ(printed.substr(0, c.printed.size()), c.printed);
    if (c.printed.empty()) {
      EXPECT_EQ(printed, "");
    }
    for (const EntityId entity : entities) {
      EXPECT_EQ(emitter(entity).builtRenderMode, c.rebuilt ? kRenderBillboards : kRenderPoints);
      EXPECT_NE(emitter(entity).vertexBuffer, nullptr);
    }
    EXPECT_EQ(held(), before) << "each emitter holds one share";
    if (c.rebuilt) {
      EXPECT_EQ(ledgerWaits() - waits, uint64_t{kEmitters - 1}) << "each but the first waited for the buffers before";
    }
    ledgerGiveBack(rest);
    for (const EntityId entity : entities) destroyEntity(entity);
  }
}

}  // namespace
}  // namespace creator3d::test
