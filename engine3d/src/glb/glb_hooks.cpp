// glTF instances in the rest of the layer: scene membership, clones, destruction, teardown and
// the frame's animation step.
#include "entity_access.h"
#include "glb_state.h"

#include <filament/Scene.h>
#include <gltfio/AssetLoader.h>
#include <gltfio/FilamentAsset.h>
#include <gltfio/FilamentInstance.h>
#include <utils/EntityManager.h>

#include <algorithm>
#include <iterator>
#include <vector>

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

// gltfio destroys every entity of its lists by number when the asset goes: one the layer destroyed
// before may carry a number the entity manager has given out again by then (its generations
// wrap), so a destroyed node leaves the lists at once.
void unlist(const GlbNode& node) {
  if (node.inAsset != SIZE_MAX) const_cast<utils::Entity*>(node.asset->getEntities())[node.inAsset] = {};
  gltfio::FilamentInstance* instance = node.asset->getAssetInstances()[0];
  if (node.inInstance != SIZE_MAX) const_cast<utils::Entity*>(instance->getEntities())[node.inInstance] = {};
}

// After the entity's destruction (its records went with it): a root stops naming an instance,
// and the asset whose last entity it was goes.
void forgetEntity(EntityId entity) {
  GlbState& glb = glbState();
  glb.glbInstances.erase(entity);
  glb.glbAssets.erase(entity);
  const auto found = glb.glbNodes.find(entity);
  if (found == glb.glbNodes.end()) return;
  const GlbNode node = found->second;
  glb.glbNodes.erase(found);
  unlist(node);
  const auto living = glb.glbLiving.find(node.asset);
  if (living != glb.glbLiving.end() && --living->second.living == 0) destroyGlbAsset(node.asset);
}

void dropFrom(std::vector<gltfio::FilamentAsset*>& assets, const gltfio::FilamentAsset* asset) {
  const auto found = std::find(assets.begin(), assets.end(), asset);
  if (found != assets.end()) assets.erase(found);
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
  entities.forgetGlbEntity = &forgetEntity;
}

bool isGlbEntity(EntityId entity) { return glbState().glbNodes.contains(entity); }

void destroyGlbAsset(gltfio::FilamentAsset* asset) {
  GlbState& glb = glbState();
  const auto living = glb.glbLiving.find(asset);
  if (living == glb.glbLiving.end() || glb.assetsLoader == nullptr) return;
  const LedgerKey key = living->second.key;
  const bool lives = living->second.living != 0;
  glb.glbLiving.erase(living);
  // What of it lives goes with it (a load that is not kept): nothing may name it afterwards.
  for (auto node = glb.glbNodes.begin(); lives && node != glb.glbNodes.end();) {
    node = node->second.asset == asset ? glb.glbNodes.erase(node) : std::next(node);
  }
  gltfio::FilamentInstance* instance = asset->getAssetInstances()[0];
  glb.glbInstances.erase(instance->getRoot().getId());
  glb.glbAssets.erase(instance->getRoot().getId());
  dropFrom(glb.glbAssetsVec, asset);
  dropFrom(glb.cloneAssets, asset);
  glb.assetsLoader->destroyAsset(asset);
  ledgerGiveBack(key);
}

}  // namespace creator3d
