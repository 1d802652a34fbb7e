// Entities: creation, clones, names and destruction with everything kept about them.
#include "engine_ledger.h"
#include "entity_access.h"
#include "glb/glb_state.h"

#include <filament/Camera.h>
#include <filament/Engine.h>
#include <math/mat4.h>
#include <filament/Scene.h>
#include <utils/EntityManager.h>
#include <utils/NameComponentManager.h>

#include <cstring>

namespace creator3d {
namespace {

// Children before their parent, siblings in child order; the root is one transformOf answers for.
std::vector<utils::Entity> postorder(utils::Entity root) {
  std::vector<utils::Entity> ordered;
  struct Step {
    utils::Entity entity;
    bool expanded;
  };
  std::vector<Step> pending{{root, false}};
  while (!pending.empty()) {
    Step step = pending.back();
    pending.pop_back();
    if (step.expanded) {
      ordered.push_back(step.entity);
      continue;
    }
    pending.push_back({step.entity, true});
    // Each entity goes back on the stack marked expanded beneath its children, so it pops only
    // after its whole subtree. Children go on reversed so the first child pops first: for A with
    // children B and C, the order out is B, C, A.
    if (auto instance = transformWithin(step.entity)) {
      const std::vector<utils::Entity> children = childrenOf(*instance);
      for (auto child = children.rbegin(); child != children.rend(); ++child) pending.push_back({*child, false});
    }
  }
  return ordered;
}

// Erasing an id a map does not hold does nothing, so this is called for every scene whether or not
// it kept records for the entity.
void forgetRecords(EntityId id, SceneStruct& scene) {
  scene.animations.erase(id);
  scene.particleSystems.erase(id);
  scene.colliders.erase(id);
}

// One entity: its emitter, bodies and records, its place in every scene, then its components.
void destroyOne(utils::Entity entity) {
  // Reached only through destroyEntity, whose checks go through isScriptEntity, which answers
  // false without an engine; so the engine is dereferenced unchecked.
  LayerState& state = layer();
  filament::Engine& engine = *state.engine;
  const EntityId id = entity.getId();
  const EntityHooks& hooks = entityHooks();
  if (hooks.destroyParticleEmitter != nullptr) hooks.destroyParticleEmitter(id);
  if (hooks.destroyBodiesOf != nullptr) hooks.destroyBodiesOf(id);
  for (auto& scene : state.scenes) {
    forgetRecords(id, *scene);
    scene->scene->remove(entity);
    // A View never draws through a destroyed camera: the scene loses it.
    if (scene->camera != nullptr && scene->camera->getEntity() == entity) scene->camera = nullptr;
  }
  forgetRecords(id, state.nullScene);
  state.lastAddedScene.erase(id);
  state.scriptEntities.erase(id);
  forgetHidden(id);
  if (state.ncm != nullptr && state.ncm->hasComponent(entity)) state.ncm->removeComponent(entity);
  // The camera component goes before engine.destroy, which is left only the entity's other
  // components.
  if (engine.getCameraComponent(entity) != nullptr) engine.destroyCameraComponent(entity);
  engine.destroy(entity);
  // After engine.destroy has taken the renderable away, so the mesh's buffers are destroyed with
  // nothing left drawing from them.
  releaseMeshOf(id);
  utils::EntityManager::get().destroy(entity);
  // A no-op when the id was never taken as an entity key, as for a model's nodes.
  ledgerGiveBack({Made::Entity, id});
  // Last: the model this entity was a node of goes with its last node.
  if (hooks.forgetGlbEntity != nullptr) hooks.forgetGlbEntity(id);
}

}  // namespace

// A function-local static: every slot starts null until a later part of the layer fills it.
EntityHooks& entityHooks() {
  static EntityHooks hooks;
  return hooks;
}

bool isScriptEntity(EntityId entity) {
  LayerState& state = layer();
  if (state.engine == nullptr || entity == 0) return false;
  utils::Entity e = toEntity(entity);
  if (!utils::EntityManager::get().isAlive(e)) return false;
  // A script's own entities and a model's nodes answer at once; anything else needs the walk up.
  if (state.scriptEntities.contains(entity) || isGlbEntity(entity)) return true;
  // An entity may hang below a script's own or below a model's.
  const filament::TransformManager& transforms = state.engine->getTransformManager();
  // Climbs parent by parent: the first ancestor that is a script's own or a model's node makes it
  // true. An entity without a transform, or a top root that is neither, ends it false.
  while (!e.isNull()) {
    const EntityId id = e.getId();
    if (state.scriptEntities.contains(id) || isGlbEntity(id)) return true;
    const TransformInstance instance = transforms.getInstance(e);
    if (!instance) return false;
    e = transforms.getParent(instance);
  }
  return false;
}

std::optional<TransformInstance> transformOf(EntityId entity) {
  LayerState& state = layer();
  if (!isScriptEntity(entity)) return std::nullopt;
  const TransformInstance instance = state.engine->getTransformManager().getInstance(toEntity(entity));
  if (!instance) return std::nullopt;
  return instance;
}

std::optional<TransformInstance> transformWithin(utils::Entity entity) {
  const TransformInstance instance = layer().engine->getTransformManager().getInstance(entity);
  if (!instance) return std::nullopt;
  return instance;
}

std::vector<utils::Entity> childrenOf(TransformInstance instance) {
  const filament::TransformManager& transforms = layer().engine->getTransformManager();
  // Sized by the child count, then cut to the count getChildren reports having written.
  std::vector<utils::Entity> children(transforms.getChildCount(instance));
  children.resize(transforms.getChildren(instance, children.data(), children.size()));
  return children;
}

std::vector<utils::Entity> preorder(utils::Entity root) {
  std::vector<utils::Entity> ordered;
  std::vector<utils::Entity> pending{root};
  while (!pending.empty()) {
    const utils::Entity entity = pending.back();
    pending.pop_back();
    ordered.push_back(entity);
    if (auto instance = transformWithin(entity)) {
      const std::vector<utils::Entity> children = childrenOf(*instance);
      // Reversed, so the first child pops next: for A with children B and C, the order is A, then
      // B's subtree, then C's.
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
  }
  return ordered;
}

EntityId createEntity() {
  LayerState& state = layer();
  if (state.engine == nullptr) return 0;
  const utils::Entity entity = utils::EntityManager::get().create();
  // The entity manager gives a null entity once it has none left; the script sees 0.
  if (entity.isNull()) return 0;
  if (!ledgerTake("createEntity", {Made::Entity, entity.getId()}, costOf(Made::Entity))) {
    // Refused by the ledger, the entity is destroyed again at once, so nothing is left made
    // without its cost taken.
    utils::EntityManager::get().destroy(entity);
    return 0;
  }
  // Only after the ledger took its cost: a refused entity never gets a transform component.
  state.engine->getTransformManager().create(entity);
  state.scriptEntities.insert(entity.getId());
  return entity.getId();
}

EntityId cloneEntity(EntityId source) {
  LayerState& state = layer();
  const std::optional<TransformInstance> from = transformOf(source);
  if (!from) return 0;
  filament::TransformManager& transforms = state.engine->getTransformManager();
  // Parent and local transform are read from the source before any clone is made.
  const utils::Entity parent = transforms.getParent(*from);
  const filament::math::mat4f local = transforms.getTransform(*from);
  EntityId clone = 0;
  const EntityHooks& hooks = entityHooks();
  if (hooks.cloneGlbInstance == nullptr || !hooks.cloneGlbInstance(source, &clone)) {
    clone = createEntity();
    // A plain clone joins only the first scene found holding the source.
    for (auto& scene : state.scenes) {
      if (scene->scene->hasEntity(toEntity(source))) {
        addEntityToScene(scene->index, clone);
        break;
      }
    }
  }
  const std::optional<TransformInstance> to = transformOf(clone);
  // No transform, as for a clone that failed with 0, leaves the result as it is.
  if (!to) return clone;
  // A model's root hangs below a root of its own asset that scripts never name: its clone stays
  // below its own, so that nothing of one asset hangs below another's.
  if (!parent.isNull() && isScriptEntity(parent.getId())) {
    if (auto parentInstance = transforms.getInstance(parent)) transforms.setParent(*to, parentInstance);
  }
  // The source's local transform: under the same parent the clone lands where the source is.
  transforms.setTransform(*to, local);
  return clone;
}

void destroyEntity(EntityId entity) {
  if (!transformOf(entity)) {
    // Without a transform component only the entity itself goes.
    if (!isScriptEntity(entity)) return;
    destroyOne(toEntity(entity));
    return;
  }
  // The whole subtree is listed before the first destruction, so the walk never reads the
  // transform of an entity already destroyed, and each child goes before its parent.
  for (const utils::Entity e : postorder(toEntity(entity))) destroyOne(e);
}

char* getName(EntityId entity) {
  LayerState& state = layer();
  if (state.ncm == nullptr || !isScriptEntity(entity)) return nullptr;
  const utils::Entity e = toEntity(entity);
  if (!state.ncm->hasComponent(e)) return nullptr;
  const char* name = state.ncm->getName(state.ncm->getInstance(e));
  if (name == nullptr) return nullptr;
  const size_t length = std::strlen(name);
  // A copy made with new[]: the caller owns it and frees it with delete[].
  char* copy = new char[length + 1];
  std::memcpy(copy, name, length + 1);
  return copy;
}

void setName(EntityId entity, const char* name) {
  LayerState& state = layer();
  if (state.ncm == nullptr || name == nullptr || !isScriptEntity(entity)) return;
  const utils::Entity e = toEntity(entity);
  // The name component is added on first use, so setName works on an entity that had no name.
  if (!state.ncm->hasComponent(e)) state.ncm->addComponent(e);
  state.ncm->setName(state.ncm->getInstance(e), name);
}

}  // namespace creator3d
