// The entity hierarchy over Filament's transform component: parents, children, traversal.
#include "entity_access.h"
#include "transform_math.h"

#include <filament/Engine.h>
#include <math/mat4.h>
#include <utils/EntityManager.h>

#include <cstring>

namespace creator3d {
namespace {

filament::TransformManager& transformManager() { return layer().engine->getTransformManager(); }

// Whether `candidate` is `entity` or lies below it.
bool isSelfOrDescendant(utils::Entity candidate, utils::Entity entity) {
  filament::TransformManager& transforms = transformManager();
  for (utils::Entity at = candidate; !at.isNull();) {
    if (at == entity) return true;
    const TransformInstance instance = transforms.getInstance(at);
    if (!instance) return false;
    at = transforms.getParent(instance);
  }
  return false;
}

}  // namespace

void setParent(EntityId child, EntityId parent, bool keepWorld) {
  const std::optional<TransformInstance> childInstance = transformOf(child);
  const std::optional<TransformInstance> parentInstance = transformOf(parent);
  if (!childInstance || !parentInstance) return;
  // A cycle would make every walk up or down the hierarchy endless.
  if (isSelfOrDescendant(toEntity(parent), toEntity(child))) return;
  filament::TransformManager& transforms = transformManager();
  const utils::Entity oldParent = transforms.getParent(*childInstance);
  if (oldParent == toEntity(parent)) return;
  if (keepWorld) {
    // Under a singular parent no local matrix keeps the world one: the local one stays.
    if (auto inverse = affineInverse(fromMat4(transforms.getWorldTransform(*parentInstance)))) {
      transforms.setTransform(*childInstance,
                              toMat4(multiply(*inverse, fromMat4(transforms.getWorldTransform(*childInstance)))));
    }
  }
  transforms.setParent(*childInstance, *parentInstance);
  visibilityAfterMove(child, oldParent.getId(), parent);
  SceneStruct& from = getScene(child);
  SceneStruct& to = getScene(parent);
  if (&from == &to) return;
  if (&to == &layer().nullScene) {
    removeEntityFromScene(from.index, child);
  } else {
    addEntityToScene(to.index, child);
  }
}

void setParentNull(EntityId entity, bool keepWorld) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance) return;
  filament::TransformManager& transforms = transformManager();
  const utils::Entity oldParent = transforms.getParent(*instance);
  if (oldParent.isNull()) return;
  if (keepWorld) transforms.setTransform(*instance, transforms.getWorldTransform(*instance));
  transforms.setParent(*instance, {});
  visibilityAfterMove(entity, oldParent.getId(), 0);
}

EntityId getParent(EntityId entity) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  return instance ? transformManager().getParent(*instance).getId() : 0;
}

uint32_t getChildCount(EntityId entity) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  return instance ? static_cast<uint32_t>(transformManager().getChildCount(*instance)) : 0;
}

EntityId getChild(EntityId entity, uint16_t index) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance) return 0;
  const std::vector<utils::Entity> children = childrenOf(*instance);
  return index < children.size() ? children[index].getId() : 0;
}

uint16_t getChildrenIter(EntityId entity, uint32_t* out, uint16_t start, uint16_t max) {
  const std::optional<TransformInstance> instance = transformOf(entity);
  if (!instance || out == nullptr) return 0;
  const std::vector<utils::Entity> children = childrenOf(*instance);
  uint16_t written = 0;
  for (size_t i = start; i < children.size() && written < max; ++i) out[written++] = children[i].getId();
  return written;
}

void traverse(EntityId root, TraverseFunc fn) {
  if (fn == nullptr || !transformOf(root)) return;
  // A snapshot: the callback may reshape or destroy the hierarchy while the walk runs.
  const std::vector<utils::Entity> visit = preorder(toEntity(root));
  utils::EntityManager& entities = utils::EntityManager::get();
  for (size_t i = 1; i < visit.size(); ++i) {
    if (entities.isAlive(visit[i])) fn(visit[i].getId());
  }
}

}  // namespace creator3d
