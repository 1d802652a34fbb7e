#pragma once
// Shared by the entity, hierarchy, transform and visibility parts of the layer. Internal.

#include "creator3d.h"
#include "layer_state.h"
#include "transform_math.h"

#include <math/mat4.h>

#include <filament/TransformManager.h>
#include <utils/Entity.h>

#include <optional>
#include <vector>

namespace creator3d {

using TransformInstance = filament::TransformManager::Instance;

// Steps of an entity's clone and destruction that belong to later parts of the layer (glTF
// instances, particle emitters, physics bodies and characters). An empty slot is skipped.
struct EntityHooks {
  // When the source is the root of a loaded glTF instance: true, with the new instance's root.
  bool (*cloneGlbInstance)(EntityId source, EntityId* clone) = nullptr;
  void (*destroyParticleEmitter)(EntityId entity) = nullptr;
  void (*destroyBodiesOf)(EntityId entity) = nullptr;
  // After an entity is destroyed: a glTF root no longer names an instance, and the model whose
  // last node it was goes.
  void (*forgetGlbEntity)(EntityId entity) = nullptr;
};

EntityHooks& entityHooks();

inline Matrix fromMat4(const filament::math::mat4f& m) {
  Matrix out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[c * 4 + r] = m[c][r];
  return out;
}

inline filament::math::mat4f toMat4(const Matrix& m) {
  filament::math::mat4f out;
  for (int c = 0; c < 4; ++c)
    for (int r = 0; r < 4; ++r) out[c][r] = m[c * 4 + r];
  return out;
}

// The transform of a live entity with a transform component, with an engine; else nothing.
std::optional<TransformInstance> transformOf(EntityId entity);
// The transform of an entity met by walking from one that transformOf answered for (its
// descendants and ancestors are the script's too): no walk up to tell. Else nothing.
std::optional<TransformInstance> transformWithin(utils::Entity entity);
// The direct children in Filament's order.
std::vector<utils::Entity> childrenOf(TransformInstance instance);
// The entity (one that transformOf answers for), then each child's subtree in child order.
// Iterative, and linear in the size of the subtree.
std::vector<utils::Entity> preorder(utils::Entity root);

// Visibility that the hierarchy moves and destruction keep up to date.
bool getVisibleInHierarchy(EntityId entity);
void visibilityAfterMove(EntityId entity, EntityId oldParent, EntityId newParent);
void updateVisibleChild(utils::Entity entity, bool visible, SceneStruct& scene);
void forgetHidden(EntityId entity);

// Destroys the buffers of the entity's script mesh, once its renderable is gone, and gives their
// room back.
void releaseMeshOf(EntityId entity);

}  // namespace creator3d
