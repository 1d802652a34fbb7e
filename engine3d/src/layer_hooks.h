#pragma once
// Steps of the engine's start, teardown and frame that belong to other parts of the layer
// (physics, glTF assets, particles, pick colliders, visibility). Each part installs its
// functions here; an empty slot is skipped.

#include <utils/Entity.h>

#include <cstdint>
#include <vector>

namespace creator3d {

struct ParticleSystem;

struct LayerHooks {
  // Engine start and teardown.
  void (*physicsInit)() = nullptr;
  void (*physicsShutdown)() = nullptr;
  void (*destroyColliders)() = nullptr;
  void (*destroyGlbResources)() = nullptr;
  void (*destroyRenderables)() = nullptr;
  // The update step, in this order.
  void (*physicsStep)(float dt) = nullptr;
  void (*physicsSyncForRender)() = nullptr;
  void (*applyGlbAnimations)(float dt) = nullptr;
  void (*updateParticles)(float dt) = nullptr;
  // Whether the update step would move something by time alone (read-only).
  bool (*physicsAdvances)() = nullptr;
  bool (*glbAnimationsAdvance)() = nullptr;
  bool (*particlesAdvance)() = nullptr;
  // Shows (true) or hides again (false) the hidden entities of a scene around a warm-up.
  void (*setVisibleAll)(uint32_t scene, bool visible) = nullptr;
  // Before a move drops an entity's emitter record because the target scene keeps its own.
  void (*dropMovedEmitter)(ParticleSystem& dropped, ParticleSystem& kept) = nullptr;
  // When the entity is the root of a loaded glTF instance: true, with the instance's entities.
  bool (*glbInstanceEntities)(uint32_t root, std::vector<utils::Entity>& entities) = nullptr;
};

}  // namespace creator3d
