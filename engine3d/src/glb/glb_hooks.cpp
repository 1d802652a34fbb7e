// glTF instances in the rest of the layer: scene membership, clones, destruction, teardown and
// the frame's animation step.
#include "entity_access.h"
#include "glb_state.h"

#include <filament/Scene.h>
#include <gltfio/FilamentInstance.h>
#include <utils/EntityManager.h>

namespace creator3d {
namespace {

// The live entities of a loaded root's instance (a destroyed node is left out).
bool instanceEntities(uint32_t root, std::vector<utils::Entity>& entities) {
  gltfio::FilamentInstance* instance = glbInstanceOf(root);
  if (instance == nullptr) return false;
  const utils::EntityManager& manager = utils::EntityManager::get();
  const utils::Entity* all = instance->getEntities();
  for (size_t i = 0; i < instance->getEntityCount(); ++i) {
    if (manager.isAlive(all[i])) entities.push_back(all[i]);
  }
  return true;
}

// A clone of a root is a new instance of its asset, drawn by the first scene drawing the source;
// no records move.
bool cloneInstance(EntityId source, EntityId* clone) {
  if (glbInstanceOf(source) == nullptr) return false;
  *clone = cloneGlb(source);
  if (*clone == 0) return true;
  std::vector<utils::Entity> members;
  instanceEntities(*clone, members);
  members.push_back(toEntity(*clone));
  for (auto& scene : layer().scenes) {
    if (scene->scene->hasEntity(toEntity(source))) {
      scene->scene->addEntities(members.data(), members.size());
      break;
    }
  }
  return true;
}

// Its records go with the entity itself; here the root stops naming an instance.
void forgetRoot(EntityId entity) {
  GlbState& glb = glbState();
  glb.glbInstances.erase(entity);
  glb.glbAssets.erase(entity);
}

}  // namespace

void installGlbHooks() {
  LayerHooks& hooks = layer().hooks;
  hooks.destroyGlbResources = &destroyGlbResources;
  hooks.applyGlbAnimations = &applyGlbAnimations;
  hooks.glbAnimationsAdvance = &glbAnimationsAdvance;
  hooks.glbInstanceEntities = &instanceEntities;
  EntityHooks& entities = entityHooks();
  entities.cloneGlbInstance = &cloneInstance;
  entities.forgetGlbRoot = &forgetRoot;
}

}  // namespace creator3d
