// Emitters: creation on an entity, lookup through the scenes, script spawns and configuration,
// destruction, and the read-out of an emitter's state.
#include "particles_internal.h"
#include "particles_random.h"

#include "engine_ledger.h"
#include "entity_access.h"

#include <algorithm>
#include <cmath>

namespace creator3d {
namespace {

constexpr uint32_t kDefaultMaxParticles = 1000;
constexpr uint32_t kMaxParticles = 65536;

// An entity's records may stand in more than one scene (a scene showing it and the null scene):
// its destruction frees every emitter's buffers, not only the first found.
void destroyEmittersOf(EntityId entity) {
  while (getParticleSystem(entity) != nullptr) destroyParticleSystem(entity);
}

// Keys of the emitters' shares: never reused, so that no two emitters ever share one.
uint64_t nextLedgerKey() {
  static uint64_t last = 0;
  return ++last;
}

// A move that meets the entity's emitter in the target drops the moved one, with its share. The
// kept one's buffers go too, if it had built them, and their share with them: it takes one again
// when it builds them at its next update.
void dropMoved(ParticleSystem& dropped, ParticleSystem& kept) {
  dropMovedEmitter(dropped, kept);
  ledgerGiveBack({Made::Particles, dropped.ledgerKey});
  if (kept.builtRenderMode != kRenderNone) ledgerGiveBack({Made::Particles, kept.ledgerKey});
}

[[maybe_unused]] const bool kHooksInstalled = [] {
  installParticleHooks();
  return true;
}();

}  // namespace

void installParticleHooks() {
  layer().hooks.updateParticles = &updateParticles;
  layer().hooks.particlesAdvance = &particlesAdvance;
  layer().hooks.dropMovedEmitter = &dropMoved;
  entityHooks().destroyParticleEmitter = &destroyEmittersOf;
}

ParticleSystem newParticleSystem(EntityId entity, uint32_t maxParticles) {
  ParticleSystem emitter;
  emitter.entity = entity;
  emitter.maxParticles = maxParticles == 0 ? kDefaultMaxParticles : std::min(maxParticles, kMaxParticles);
  emitter.parameterCurves[0].baseMin = emitter.parameterCurves[0].baseMax = 1;
  emitter.parameterCurves[2].baseMin = emitter.parameterCurves[2].baseMax = 1;
  emitter.colourCurve.baseMin = emitter.colourCurve.baseMax = filament::math::float4(1);
  emitter.randomSeed = splitMix64(entity);
  emitter.noise.seed = static_cast<int32_t>(emitter.randomSeed & 0x7FFFFFFFu);
  return emitter;
}

void createParticleSystemWith(EntityId entity, filament::MaterialInstance* instance, uint32_t maxParticles) {
  LayerState& state = layer();
  if (state.engine == nullptr || instance == nullptr || !transformOf(entity)) return;
  installParticleHooks();
  SceneStruct& scene = getScene(entity);
  if (scene.particleSystems.contains(entity)) return;
  const uint64_t key = nextLedgerKey();
  if (!ledgerTake("createParticleSystem", {Made::Particles, key}, costOf(Made::Particles))) return;
  ParticleSystem emitter = newParticleSystem(entity, maxParticles);
  emitter.materialInstance = instance;
  emitter.ledgerKey = key;
  scene.particleSystems.emplace(entity, std::move(emitter));
  noteWakeChange();
}

void createParticleSystem(EntityId entity, uint32_t materialInstance, uint32_t maxParticles) {
  const auto& instances = layer().materialInstances;
  if (materialInstance >= instances.size()) return;
  createParticleSystemWith(entity, instances[materialInstance], maxParticles);
}

ParticleSystem* getParticleSystem(EntityId entity) {
  LayerState& state = layer();
  if (state.engine == nullptr) return nullptr;
  for (auto& scene : state.scenes) {
    if (auto found = scene->particleSystems.find(entity); found != scene->particleSystems.end()) return &found->second;
  }
  auto found = state.nullScene.particleSystems.find(entity);
  return found != state.nullScene.particleSystems.end() ? &found->second : nullptr;
}

void spawnParticles(EntityId entity, float count) {
  ParticleSystem* emitter = getParticleSystem(entity);
  if (emitter == nullptr || std::isnan(count)) return;
  emitter->spawnAccumulator = std::clamp(emitter->spawnAccumulator + count, -kMaxAccumulated, kMaxAccumulated);
  noteWakeChange();
}

void setParticleSystemConfig(EntityId entity, const float* values, uint32_t count) {
  if (ParticleSystem* emitter = getParticleSystem(entity)) applyParticleConfig(*emitter, values, count);
  noteWakeChange();
}

void destroyParticleSystem(EntityId entity) {
  LayerState& state = layer();
  if (state.engine == nullptr) return;
  const auto destroyIn = [entity](SceneStruct& scene) {
    auto found = scene.particleSystems.find(entity);
    if (found == scene.particleSystems.end()) return false;
    destroyGeometry(found->second);
    ledgerGiveBack({Made::Particles, found->second.ledgerKey});
    scene.particleSystems.erase(found);
    noteWakeChange();
    return true;
  };
  for (auto& scene : state.scenes) {
    if (destroyIn(*scene)) return;
  }
  destroyIn(state.nullScene);
}

bool getParticleState(EntityId entity, ParticleState* out) {
  const ParticleSystem* emitter = getParticleSystem(entity);
  if (emitter == nullptr || out == nullptr) return false;
  const auto count = static_cast<uint32_t>(emitter->particles.size());
  out->count = count;
  out->maxParticles = emitter->maxParticles;
  out->capacity = emitter->capacity;
  out->renderMode = emitter->renderMode;
  out->indexCount = emitter->indexCount;
  out->shown = emitter->shown;
  out->visible = emitter->visible;
  out->worldSpace = emitter->worldSpace;
  out->positions.resize(size_t{3} * count);
  out->velocities.resize(size_t{3} * count);
  out->ages.resize(count);
  for (uint32_t i = 0; i < count; ++i) {
    const SimParticle& particle = emitter->particles[i];
    for (int axis = 0; axis < 3; ++axis) {
      out->positions[3 * i + axis] = particle.position[axis];
      out->velocities[3 * i + axis] = particle.velocity[axis];
    }
    out->ages[i] = particle.age;
  }
  return true;
}

}  // namespace creator3d
