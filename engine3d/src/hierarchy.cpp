// The entity hierarchy over Filament's transform component: parents, children, traversal.
#include "entity_access.h"
#include "hierarchy_depth.h"
#include "transform_math.h"

#include "platform/print_line.h"

#include <filament/Engine.h>
#include <math/mat4.h>
#include <utils/EntityManager.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace creator3d {
namespace {

filament::TransformManager& transformManager() { return layer().engine->getTransformManager(); }

// The ancestors of `entity`, or nothing when `candidate` is one of them or `entity` itself.
std::optional<size_t> depthOutside(utils::Entity entity, utils::Entity candidate) {
  // Counts the entity and each ancestor it climbs through. It stops at a null parent or at an
  // entity without a transform instance, which is then not counted.
  filament::TransformManager& transforms = transformManager();
  size_t depth = 0;
  for (utils::Entity at = entity; !at.isNull(); ++depth) {
    // Meeting the candidate on the way up means it is the entity or one of its ancestors, so
    // making the entity its parent would close a cycle.
    if (at == candidate) return std::nullopt;
    const TransformInstance instance = transforms.getInstance(at);
    if (!instance) break;
    at = transforms.getParent(instance);
  }
  // The count includes the entity itself, hence the minus one: an entity with no parent leaves
  // depth at 1 and gives 0 ancestors.
  return depth - 1;
}

// Levels below the entity (0 for one without children), counted until they pass `most`.
size_t levelsBelow(TransformInstance root, size_t most) {
  // Walks the subtree depth first with an explicit stack of (instance, level) pairs, so a deep
  // subtree costs heap, not call stack.
  size_t deepest = 0;
  std::vector<std::pair<TransformInstance, size_t>> pending{{root, 0}};
  // Stops once a level past `most` is seen: with most 2 and a chain of five below, popping level 3
  // ends the walk and returns 3.
  while (!pending.empty() && deepest <= most) {
    const auto [instance, level] = pending.back();
    pending.pop_back();
    deepest = std::max(deepest, level);
    for (const utils::Entity child : childrenOf(instance)) {
      if (auto below = transformWithin(child)) pending.emplace_back(*below, level + 1);
    }
  }
  return deepest;
}

}  // namespace

void setParent(EntityId child, EntityId parent, bool keepWorld) {
  const std::optional<TransformInstance> childInstance = transformOf(child);
  const std::optional<TransformInstance> parentInstance = transformOf(parent);
  if (!childInstance || !parentInstance) return;
  // A cycle would make every walk up or down the hierarchy endless.
  const std::optional<size_t> parentDepth = depthOutside(toEntity(parent), toEntity(child));
  if (!parentDepth) return;
  filament::TransformManager& transforms = transformManager();
  const utils::Entity oldParent = transforms.getParent(*childInstance);
  // Reparenting under the current parent does nothing, leaving transform, visibility and scene
  // untouched.
  if (oldParent == toEntity(parent)) return;
  // The engine updates world transforms one call per level.
  const size_t allowed = kMaxHierarchyDepth - std::min(kMaxHierarchyDepth, *parentDepth + 1);
  if (*parentDepth >= kMaxHierarchyDepth || levelsBelow(*childInstance, allowed) > allowed) {
    platform::printLine("[creator-gl] setParent refused: the hierarchy would be more than " +
                        std::to_string(kMaxHierarchyDepth) + " levels deep");
    return;
  }
  if (keepWorld) {
    // Under a singular parent no local matrix keeps the world one: the local one stays.
    if (auto inverse = affineInverse(fromMat4(transforms.getWorldTransform(*parentInstance)))) {
      // The new local matrix is inverse(parent world) × child world, so parent world × local
      // reproduces the child's current world matrix.
      transforms.setTransform(*childInstance,
                              toMat4(multiply(*inverse, fromMat4(transforms.getWorldTransform(*childInstance)))));
    }
  }
  transforms.setParent(*childInstance, *parentInstance);
  visibilityAfterMove(child, oldParent.getId(), parent);
  SceneStruct& from = getScene(child);
  SceneStruct& to = getScene(parent);
  // Scenes change only when the parent's scene record differs from the child's: a scene-less
  // parent takes the child out of its scene, any other scene adds it.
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
  // With no parent the local matrix is the world one, so copying it keeps the entity in place; its
  // scene membership is left as it was.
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
  // Copies children from index `start`, at most `max` of them: five children with start 3 and max
  // 10 write two ids and return 2.
  for (size_t i = start; i < children.size() && written < max; ++i) out[written++] = children[i].getId();
  return written;
}

void traverse(EntityId root, TraverseFunc fn) {
  if (fn == nullptr || !transformOf(root)) return;
  // A snapshot: the callback may reshape or destroy the hierarchy while the walk runs.
  const std::vector<utils::Entity> visit = preorder(toEntity(root));
  utils::EntityManager& entities = utils::EntityManager::get();
  // Index 0 of the preorder is the root, which the callback never gets. Entities the callback
  // destroyed earlier in the walk fail the isAlive check and are skipped.
  for (size_t i = 1; i < visit.size(); ++i) {
    if (entities.isAlive(visit[i])) fn(visit[i].getId());
  }
}

}  // namespace creator3d
