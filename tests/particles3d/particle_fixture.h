#pragma once
// A no-op layer with one open scene and emitters on entities of it, driven by updateParticles.

#include "layer_fixture.h"
#include "particles/particles_internal.h"

#include <initializer_list>
#include <string>
#include <vector>

namespace creator3d::test {

class ParticleLayer : public NoopLayer {
 protected:
  void SetUp() override;

  // An entity in the open scene carrying an emitter configured by the records.
  EntityId makeEmitter(uint32_t maxParticles, std::initializer_list<float> records = {});
  void configure(EntityId entity, std::initializer_list<float> records);
  ParticleSystem& emitter(EntityId entity);
  ParticleState state(EntityId entity);

  SceneId scene_ = 0;
  uint32_t instance_ = 0;
};

// What the configuration printed while `run` ran.
template <typename Run>
std::string printedBy(Run run) {
  ::testing::internal::CaptureStdout();
  run();
  return ::testing::internal::GetCapturedStdout();
}

}  // namespace creator3d::test
