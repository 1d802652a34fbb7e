// Emission by rate, by script bursts and by distance; capacities and budgets; lifetimes; and
// the emitters that do not move: hidden, in no scene, or in a scene that is not open.
#include "particle_fixture.h"

#include <filament/Engine.h>
#include <filament/RenderableManager.h>

#include <cmath>
#include <limits>

namespace creator3d::test {
namespace {

class Emission : public ParticleLayer {};

// With no records the emitter uses defaults: rate 5, lifetime 5 s, and particles that stay where
// born; maxParticles 0 means 1000.
TEST_F(Emission, DefaultsSpawnFivePerSecondThatStayAndDieAfterFiveSeconds) {
  const EntityId entity = makeEmitter(0);
  EXPECT_EQ(state(entity).maxParticles, 1000u);
  // 1.25 particles owed per update: 1, 1, 1, 2.
  updateParticles(0.25f);
  EXPECT_EQ(state(entity).count, 1u);
  // Three more steps bring the owing to 5.0 after 1 s, so five particles in total.
  for (int i = 0; i < 3; ++i) updateParticles(0.25f);
  ParticleState s = state(entity);
  ASSERT_EQ(s.count, 5u);
  // Every position and velocity is zero, so under the defaults particles spawn at the emitter and
  // do not move.
  for (float v : s.positions) EXPECT_EQ(v, 0);
  for (float v : s.velocities) EXPECT_EQ(v, 0);
  // After 19 steps, 4.75 s, 23.75 are owed so 23 exist, and the first one has aged 0.25 s in each
  // step including its own spawn step.
  for (int i = 0; i < 15; ++i) updateParticles(0.25f);
  s = state(entity);
  EXPECT_EQ(s.count, 23u);
  EXPECT_EQ(s.ages[0], 4.75f);
  // The 20th step owes 25 in total, and the first particle reaching age 5.0 dies.
  updateParticles(0.25f);
  s = state(entity);
  EXPECT_EQ(s.count, 24u) << "25 spawned, the first one dead at 5 s";
  for (float age : s.ages) EXPECT_LT(age, 5.0f);
}

TEST_F(Emission, LifetimesAreDrawnWithinTheirRange) {
  // Rate 0 and lifetime range 1 to 2 s; the 0.001 margins absorb the rounding of
  // 1/inverseLifetime.
  const EntityId entity = makeEmitter(100, {3, 1, 0, 2, 2, 1, 2});
  spawnParticles(entity, 100);
  updateParticles(0);
  const ParticleSystem& e = emitter(entity);
  for (const SimParticle& p : e.particles) {
    EXPECT_GE(1 / p.inverseLifetime, 0.999f);
    EXPECT_LE(1 / p.inverseLifetime, 2.001f);
  }
  // At 1.5 s only particles drawn longer than 1.5 s remain; the loose bounds fail only if nearly
  // none or nearly all do.
  updateParticles(1.5f);
  const uint32_t alive = state(entity).count;
  EXPECT_GT(alive, 10u);
  EXPECT_LT(alive, 90u);
  // At 2 s every lifetime is over.
  updateParticles(0.5f);
  EXPECT_EQ(state(entity).count, 0u);
}

TEST_F(Emission, BurstsAreOwedUntilTheNextUpdate) {
  const EntityId entity = makeEmitter(100, {3, 1, 0});
  // Spawning only adds to the owing; particles appear at the next update.
  spawnParticles(entity, 10);
  EXPECT_EQ(state(entity).count, 0u);
  updateParticles(0.016f);
  EXPECT_EQ(state(entity).count, 10u);
  // Half a particle is owed and kept, and the second half completes one particle.
  spawnParticles(entity, 0.5f);
  updateParticles(0.016f);
  EXPECT_EQ(state(entity).count, 10u);
  spawnParticles(entity, 0.5f);
  updateParticles(0.016f);
  EXPECT_EQ(state(entity).count, 11u);
  // A NaN owing resets the accumulator to 0.
  spawnParticles(entity, std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(emitter(entity).spawnAccumulator, 0);
  spawnParticles(createEntity(), 5);  // no emitter: nothing
}

TEST_F(Emission, HugeAndInfiniteOwingsFillTheCapacityAndEnd) {
  const EntityId entity = makeEmitter(500, {3, 1, 0});
  // An infinite owing is capped at the capacity of 500, and the spawn counter stops there too.
  spawnParticles(entity, std::numeric_limits<float>::infinity());
  updateParticles(0.016f);
  EXPECT_EQ(state(entity).count, 500u);
  EXPECT_EQ(emitter(entity).spawnCounter, 500u);
  EXPECT_EQ(emitter(entity).spawnAccumulator, 0) << "the owing saturates with its fraction kept";

  // A rate of 3e38 per second over 1 s likewise only fills the 500.
  const EntityId rated = makeEmitter(500, {3, 1, 3e38f});
  updateParticles(1.0f);
  EXPECT_EQ(state(rated).count, 500u);
  // A distance rate of 1e30 times a move of 3e38 exceeds the float range, and still yields exactly
  // the capacity.
  const EntityId far = makeEmitter(500, {3, 1, 0, 14, 1, 1e30f});
  updateParticles(0.016f);
  setPosition(far, 3e38f, 0, 0);
  updateParticles(0.016f);
  EXPECT_EQ(state(far).count, 500u);
}

TEST_F(Emission, DistanceEmitsAsTheEmitterMoves) {
  const EntityId entity = makeEmitter(100, {3, 1, 0, 14, 1, 2});
  updateParticles(0.1f);
  EXPECT_EQ(state(entity).count, 0u);
  // A 1.25 move at 2 per unit owes 2.5: two are emitted and 0.5 is kept.
  setPosition(entity, 1.25f, 0, 0);
  updateParticles(0.1f);
  EXPECT_EQ(state(entity).count, 2u);
  EXPECT_FLOAT_EQ(emitter(entity).distanceAccumulator, 0.5f);
  // The 0.25 move adds 0.5, reaching 1.0 for a third particle.
  setPosition(entity, 1.5f, 0, 0);
  updateParticles(0.1f);
  EXPECT_EQ(state(entity).count, 3u);
}

TEST_F(Emission, CapacitiesPerRenderMode) {
  struct Case {
    uint32_t maxParticles;
    float mode;
    uint32_t capacity;
  };
  // Mode 0 caps at 65536, mode 1 at 16000, mode 2 at 8192; a smaller maxParticles wins and 0 means
  // 1000.
  const Case cases[] = {{0, 0, 1000},      {100000, 0, 65536}, {65536, 0, 65536}, {100000, 1, 16000},
                        {300, 1, 300},     {100000, 2, 8192},  {20000, 2, 8192},  {7, 2, 7}};
  for (const Case& c : cases) {
    const EntityId entity = makeEmitter(c.maxParticles, {3, 1, 0, 15, 1, c.mode});
    // 70000 exceeds every cap, so each emitter fills its capacity.
    spawnParticles(entity, 70000);
    updateParticles(0.016f);
    const ParticleState s = state(entity);
    EXPECT_EQ(s.capacity, c.capacity) << c.maxParticles << " mode " << c.mode;
    EXPECT_EQ(s.count, c.capacity) << c.maxParticles << " mode " << c.mode;
    // Points use one index per particle, the other modes six.
    const uint32_t indices = c.mode == 0 ? c.capacity : 6 * c.capacity;
    EXPECT_EQ(s.indexCount, indices) << c.maxParticles << " mode " << c.mode;
    destroyEntity(entity);
  }
}

TEST_F(Emission, ASmallerModeDropsParticlesFromTheEnd) {
  const EntityId entity = makeEmitter(20000, {3, 1, 0});
  spawnParticles(entity, 20000);
  updateParticles(0);
  ParticleSystem& e = emitter(entity);
  // A mode change empties the particles; drops happen when a rebuild finds too many.
  e.renderMode = kRenderBillboards;
  updateParticles(0);
  EXPECT_EQ(state(entity).count, 16000u);
}

TEST_F(Emission, ASecondEmitterOnTheEntityKeepsTheFirst) {
  const EntityId entity = makeEmitter(10, {3, 1, 42});
  // A second creation is ignored: the first emitter's size and rate stand.
  createParticleSystem(entity, instance_, 500);
  EXPECT_EQ(state(entity).maxParticles, 10u);
  EXPECT_EQ(emitter(entity).rate, 42);
  createParticleSystem(createEntity(), 999, 10);  // no such material instance
  const EntityId other = createEntity();
  createParticleSystem(other, 999, 10);
  EXPECT_EQ(getParticleSystem(other), nullptr);
  createParticleSystem(123456, instance_, 10);  // no such entity
  EXPECT_EQ(getParticleSystem(123456), nullptr);
}

TEST_F(Emission, HiddenEmittersFreezeAndContinueWhenShown) {
  // Rate 10 with a fixed direction (1,0,0) at speed 1, so positions change while shown.
  const EntityId entity = makeEmitter(100, {3, 1, 10, 4, 6, 1, 1, 0, 0, 0, 0});
  updateParticles(0.5f);
  const ParticleState before = state(entity);
  ASSERT_EQ(before.count, 5u);
  setVisible(entity, false);
  EXPECT_FALSE(state(entity).visible);
  // Five hidden updates change neither the count, the positions nor the ages.
  for (int i = 0; i < 5; ++i) updateParticles(0.5f);
  const ParticleState frozen = state(entity);
  EXPECT_EQ(frozen.count, 5u);
  EXPECT_EQ(frozen.positions, before.positions);
  EXPECT_EQ(frozen.ages, before.ages);
  setVisible(entity, true);
  // One shown step of 0.5 s adds five more, and the first particle's age shows that hidden time
  // did not count.
  updateParticles(0.5f);
  EXPECT_EQ(state(entity).count, 10u);
  EXPECT_FLOAT_EQ(state(entity).ages[0], 1.0f);
}

TEST_F(Emission, TheVisibilityWalkPassesEmittersThatDrawNothing) {
  filament::RenderableManager& renderables = layer().engine->getRenderableManager();
  const auto maskOf = [&](EntityId entity) {
    return renderables.getLayerMask(renderables.getInstance(toEntity(entity)));
  };
  // An emitter that has drawn nothing yet, with a collider and a drawn child.
  const EntityId emitterEntity = makeEmitter(10, {3, 1, 0});
  updateParticles(0.1f);
  ASSERT_FALSE(state(emitterEntity).shown);
  SceneStruct& scene = *sceneAt(scene_);
  // A collider on the emitter entity shows that hiding also switches colliders.
  scene.colliders[emitterEntity] = BoxCollider{};
  const EntityId child = makeEmitter(10, {3, 1, 0});
  setParent(child, emitterEntity, false);
  spawnParticles(child, 1);
  updateParticles(0.1f);
  ASSERT_TRUE(state(child).shown);
  ASSERT_EQ(maskOf(child), 0xFF);

  setVisible(emitterEntity, false);
  EXPECT_FALSE(state(emitterEntity).visible);
  EXPECT_FALSE(std::get<BoxCollider>(scene.colliders[emitterEntity]).active) << "its collider is switched";
  EXPECT_FALSE(state(child).visible) << "its children are switched";
  EXPECT_EQ(maskOf(child), 0x00);
  setVisible(emitterEntity, true);
  EXPECT_EQ(maskOf(emitterEntity), 0x00) << "nothing to draw: its renderable stays dark";
  EXPECT_EQ(maskOf(child), 0xFF);
  EXPECT_TRUE(state(child).visible && state(emitterEntity).visible);
}

TEST_F(Emission, EmittersOutsideTheOpenSceneAreFrozen) {
  const EntityId loose = createEntity();
  // An entity in no scene puts its emitter in the null scene's record, which the update does not
  // advance.
  createParticleSystem(loose, instance_, 10);
  ASSERT_NE(getParticleSystem(loose), nullptr);
  EXPECT_TRUE(layer().nullScene.particleSystems.contains(loose));
  updateParticles(1);
  EXPECT_EQ(state(loose).count, 0u);
  addEntityToScene(scene_, loose);
  // Adding the entity to the open scene moves its record there, and 1 s at rate 5 gives five.
  updateParticles(1);
  EXPECT_EQ(state(loose).count, 5u) << "the record moved with the entity into the open scene";

  const SceneId other = createScene();
  const EntityId away = createEntity();
  addEntityToScene(other, away);
  createParticleSystem(away, instance_, 10);
  // The owing is kept in the closed scene until it opens.
  spawnParticles(away, 2);
  updateParticles(1);
  EXPECT_EQ(state(away).count, 0u);
  EXPECT_EQ(emitter(away).spawnAccumulator, 2);
  openScene(other);
  updateParticles(1);
  // Opening it adds 1 s at rate 5 to the 2 owed: seven.
  EXPECT_EQ(state(away).count, 7u);
  // The loose emitter had two open-scene updates, 10 particles and age 2 s, before its scene
  // closed.
  EXPECT_EQ(state(loose).count, 10u) << "kept as the last update of its open scene left it";
  EXPECT_EQ(state(loose).ages[0], 2.0f);
}

TEST_F(Emission, DestroyingTheEntityDestroysItsEmitter) {
  const EntityId parent = createEntity();
  addEntityToScene(scene_, parent);
  const EntityId entity = makeEmitter(10);
  setParent(entity, parent, false);
  updateParticles(1);
  // One update builds the buffers, so destruction has something to free.
  ASSERT_NE(emitter(entity).vertexBuffer, nullptr);
  // Destroying the parent takes the child and its emitter with it; the update after must cope with
  // that.
  destroyEntity(parent);
  EXPECT_EQ(getParticleSystem(entity), nullptr);
  updateParticles(1);

  // Destroyed directly, the renderable stays on the entity.
  const EntityId kept = makeEmitter(10);
  updateParticles(1);
  destroyParticleSystem(kept);
  EXPECT_EQ(getParticleSystem(kept), nullptr);
  EXPECT_TRUE(layer().engine->getRenderableManager().hasComponent(toEntity(kept)));
}

// Records of one entity in two scenes: the entity shown by the open scene after a second scene
// took its first emitter and gave it back to the null scene on removal, and a new emitter made in
// the open scene. Both emitters have drawn, so both hold buffers.
class TwoRecords : public ParticleLayer {
 protected:
  // Builds one entity with two emitter records, the null scene's and the open scene's, each with
  // buffers, and keeps their buffer pointers for the checks.
  void SetUp() override {
    ParticleLayer::SetUp();
    entity = makeEmitter(10);
    updateParticles(1);
    const SceneId other = createScene();
    addEntityToScene(other, entity);
    // Leaving the other scene puts the moved emitter in the null scene while the open scene still
    // shows the entity.
    removeEntityFromScene(other, entity);
    ASSERT_TRUE(layer().nullScene.particleSystems.contains(entity));
    createParticleSystem(entity, instance_, 10);
    updateParticles(1);
    ASSERT_TRUE(sceneAt(scene_)->particleSystems.contains(entity));
    kept = layer().nullScene.particleSystems.at(entity).vertexBuffer;
    dropped = sceneAt(scene_)->particleSystems.at(entity).vertexBuffer;
    droppedIndices = sceneAt(scene_)->particleSystems.at(entity).indexBuffer;
    ASSERT_TRUE(kept != nullptr && dropped != nullptr && droppedIndices != nullptr);
  }
  EntityId entity = 0;
  filament::VertexBuffer* kept = nullptr;
  filament::VertexBuffer* dropped = nullptr;
  filament::IndexBuffer* droppedIndices = nullptr;
};

// Whether Filament still knows the buffer: destroying one it no longer has is refused (by an
// answer of false or a precondition panic, as Filament is built); one it has goes now.
template <typename Buffer>
bool alreadyDestroyed(const Buffer* buffer) {
  // A buffer still alive is destroyed by this check itself, so each buffer can be checked only
  // once.
  try {
    return !layer().engine->destroy(buffer);
  } catch (...) {
    return true;
  }
}

TEST_F(TwoRecords, AMoveThatDropsAnEmitterDestroysItsBuffersAndTheKeptOneBuildsItsAgain) {
  const ParticleSystem* own = &layer().nullScene.particleSystems.at(entity);
  // The open scene's record moves to the null scene, finds the existing one there and is dropped.
  removeEntityFromScene(scene_, entity);
  EXPECT_EQ(getParticleSystem(entity), own) << "the null scene keeps its own record";
  EXPECT_TRUE(alreadyDestroyed(dropped)) << "the dropped emitter's buffers went with it";
  EXPECT_TRUE(alreadyDestroyed(droppedIndices));
  // The entity's renderable drew the dropped emitter's buffers: it goes, and the kept emitter
  // builds buffers and renderable anew once its entity is in the open scene again.
  EXPECT_TRUE(alreadyDestroyed(kept));
  EXPECT_FALSE(layer().engine->getRenderableManager().hasComponent(toEntity(entity)));
  // Back in the open scene, the kept record rebuilds its buffers and renderable at its next
  // update.
  addEntityToScene(scene_, entity);
  updateParticles(1);
  EXPECT_NE(emitter(entity).vertexBuffer, nullptr);
  EXPECT_TRUE(layer().engine->getRenderableManager().hasComponent(toEntity(entity)));
  EXPECT_GT(state(entity).count, 0u);
}

TEST_F(TwoRecords, DestroyingTheEntityDestroysEveryEmittersBuffers) {
  destroyEntity(entity);
  EXPECT_EQ(getParticleSystem(entity), nullptr);
  EXPECT_TRUE(alreadyDestroyed(kept)) << "the null scene's emitter went with the entity";
  EXPECT_TRUE(alreadyDestroyed(dropped));
}

}  // namespace
}  // namespace creator3d::test
