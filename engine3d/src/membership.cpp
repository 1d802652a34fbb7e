// Which scene draws an entity and holds its records.
#include "layer_state.h"
#include "wake_state.h"

#include <filament/Engine.h>
#include <filament/Scene.h>
#include <filament/TransformManager.h>
#include <utils/EntityManager.h>

#include <vector>

namespace creator3d {
namespace {

// The entity, then each child's subtree in child order (no recursion: hierarchies may be deep).
std::vector<utils::Entity> subtree(utils::Entity root) {
  // Walks the hierarchy depth-first with an explicit stack, so the result is in preorder: for root
  // R with children A then B, R is popped and B and A are pushed in reverse, so A and all of A's
  // subtree come out before B.
  std::vector<utils::Entity> ordered;
  const filament::TransformManager& transforms = layer().engine->getTransformManager();
  std::vector<utils::Entity> pending{root};
  std::vector<utils::Entity> children;
  while (!pending.empty()) {
    const utils::Entity entity = pending.back();
    pending.pop_back();
    ordered.push_back(entity);
    const auto instance = transforms.getInstance(entity);
    // An entity without a transform instance has no children to follow, but it is still in the
    // result.
    if (!instance) continue;
    // One children buffer is reused for every entity and resized to that entity's child count.
    children.resize(transforms.getChildCount(instance));
    transforms.getChildren(instance, children.data(), children.size());
    pending.insert(pending.end(), children.rbegin(), children.rend());
  }
  return ordered;
}

template <typename Map>
void moveRecord(EntityId entity, Map& from, Map& to) {
  // Takes the node out by key, or gets an empty handle when `from` has no record for the entity,
  // in which case nothing is inserted.
  auto record = from.extract(entity);
  // A record the target already holds wins; the moved one is dropped with the node.
  if (record) to.insert(std::move(record));
}

bool isLiveEntity(EntityId entity) { return isScriptEntity(entity); }

}  // namespace

// Tries the scene cached in lastAddedScene first, then scans every scene. It answers nullScene,
// which stands for "in no scene", when none has the entity.
SceneStruct& getScene(EntityId entity) {
  LayerState& state = layer();
  const utils::Entity e = toEntity(entity);
  if (auto last = state.lastAddedScene.find(entity); last != state.lastAddedScene.end()) {
    SceneStruct* scene = sceneAt(last->second);
    // The cache can be stale: the scene may be gone or no longer hold the entity, so it is used
    // only after hasEntity confirms it.
    if (scene != nullptr && scene->scene->hasEntity(e)) return *scene;
  }
  for (auto& scene : state.scenes) {
    if (scene->scene->hasEntity(e)) return *scene;
  }
  return state.nullScene;
}

void move_elements(EntityId entity, SceneStruct& from, SceneStruct& to) {
  if (&from == &to) return;
  const LayerHooks& hooks = layer().hooks;
  // When both scenes already hold an emitter for the entity, the hook sees the one about to be
  // dropped next to the kept one before moveRecord discards it.
  if (auto dropped = from.particleSystems.find(entity), kept = to.particleSystems.find(entity);
      dropped != from.particleSystems.end() && kept != to.particleSystems.end() && hooks.dropMovedEmitter != nullptr) {
    hooks.dropMovedEmitter(dropped->second, kept->second);
  }
  moveRecord(entity, from.animations, to.animations);
  moveRecord(entity, from.particleSystems, to.particleSystems);
  moveRecord(entity, from.colliders, to.colliders);
  noteWakeChange();
}

void addEntityToScene(SceneId sceneId, EntityId entity) {
  LayerState& state = layer();
  SceneStruct* target = sceneAt(sceneId);
  // Only existing scenes and script entities are handled; anything else is ignored quietly.
  if (target == nullptr || !isLiveEntity(entity)) return;
  SceneStruct& holder = getScene(entity);
  // Already in the target: adding again would repeat the move of records, so nothing is done.
  if (&holder == target) return;
  move_elements(entity, holder, *target);
  const utils::Entity e = toEntity(entity);
  std::vector<utils::Entity> members;
  // The hook, when it answers true, fills in the instance's entities, and the root is appended to
  // them. Otherwise the root's transform subtree is used, or the root alone when it has no
  // transform.
  if (state.hooks.glbInstanceEntities != nullptr && state.hooks.glbInstanceEntities(entity, members)) {
    members.push_back(e);
  } else if (state.engine->getTransformManager().hasComponent(e)) {
    members = subtree(e);
  } else {
    members.push_back(e);
  }
  target->scene->addEntities(members.data(), members.size());
  // Recorded so the next getScene finds this scene without scanning.
  state.lastAddedScene[entity] = sceneId;
}

// The scene argument is ignored; the entity is removed from whichever scene getScene reports.
void removeEntityFromScene(SceneId /*scene: the holder decides*/, EntityId entity) {
  LayerState& state = layer();
  if (state.engine == nullptr || !isLiveEntity(entity)) return;
  SceneStruct& holder = getScene(entity);
  if (&holder == &state.nullScene) return;
  move_elements(entity, holder, state.nullScene);
  const utils::Entity e = toEntity(entity);
  const std::vector<utils::Entity> members =
      state.engine->getTransformManager().hasComponent(e) ? subtree(e) : std::vector<utils::Entity>{e};
  holder.scene->removeEntities(members.data(), members.size());
  state.lastAddedScene.erase(entity);
}

}  // namespace creator3d
