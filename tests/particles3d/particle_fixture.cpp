/*
 * Builds the particle test layer and its helpers. SetUp opens one scene with a camera and adopts
 * an instance of the engine's default material. The helpers then make emitters on entities of that
 * scene, configure them from float records and read them back. A missing emitter or state is
 * flagged as a test failure.
 */
#include "particle_fixture.h"

#include <filament/Engine.h>
#include <filament/Material.h>

namespace creator3d::test {

void ParticleLayer::SetUp() {
  NoopLayer::SetUp();
  scene_ = createScene();
  attachCameraToScene(scene_, makeEntity());
  // Emitters advance only while their scene is open, so the scene is opened before any test makes
  // one.
  openScene(scene_);
  instance_ = adoptMaterialInstance(layer().engine->getDefaultMaterial()->createInstance());
}

EntityId ParticleLayer::makeEmitter(uint32_t maxParticles, std::initializer_list<float> records) {
  const EntityId entity = createEntity();
  addEntityToScene(scene_, entity);
  createParticleSystem(entity, instance_, maxParticles);
  configure(entity, records);
  return entity;
}

void ParticleLayer::configure(EntityId entity, std::initializer_list<float> records) {
  const std::vector<float> values(records);
  setParticleSystemConfig(entity, values.data(), static_cast<uint32_t>(values.size()));
}

ParticleSystem& ParticleLayer::emitter(EntityId entity) {
  ParticleSystem* found = getParticleSystem(entity);
  EXPECT_NE(found, nullptr);
  return *found;
}

ParticleState ParticleLayer::state(EntityId entity) {
  ParticleState out;
  EXPECT_TRUE(getParticleState(entity, &out));
  return out;
}

}  // namespace creator3d::test
