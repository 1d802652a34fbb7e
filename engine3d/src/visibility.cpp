// Visibility: the set of entities the script hid, visibility along the hierarchy, and the walk
// that switches a subtree's renderables, particle emitters and pick colliders.
#include "entity_access.h"
#include "wake_state.h"

#include <filament/Engine.h>
#include <filament/RenderableManager.h>
#include <filament/Scene.h>

#include <unordered_set>

namespace creator3d {
namespace {

// Beyond this many ancestors a hidden one no longer hides the entity.
constexpr int kMaxAncestors = 200;

std::unordered_set<EntityId>& hiddenEntities() {
  static auto* hidden = new std::unordered_set<EntityId>();
  return *hidden;
}

// The warm-up shows a scene's hidden entities for a moment through this hook.
[[maybe_unused]] const bool kHookInstalled = [] {
  layer().hooks.setVisibleAll = &setVisibleAll;
  return true;
}();

}  // namespace

bool getVisibleInHierarchy(EntityId entity) {
  if (entity == 0) return true;
  const auto& hidden = hiddenEntities();
  if (hidden.contains(entity)) return false;
  std::optional<TransformInstance> instance = transformOf(entity);
  const filament::TransformManager& transforms = layer().engine->getTransformManager();
  for (int examined = 0; instance && examined < kMaxAncestors; ++examined) {
    const utils::Entity parent = transforms.getParent(*instance);
    if (parent.isNull()) return true;
    if (hidden.contains(parent.getId())) return false;
    instance = transformWithin(parent);
  }
  return true;
}

void updateVisibleChild(utils::Entity root, bool visible, SceneStruct& scene) {
  LayerState& state = layer();
  filament::RenderableManager& renderables = state.engine->getRenderableManager();
  std::vector<utils::Entity> pending{root};
  while (!pending.empty()) {
    const utils::Entity entity = pending.back();
    pending.pop_back();
    const EntityId id = entity.getId();
    // An emitter with nothing to draw keeps its renderable dark; its collider and children are
    // still switched.
    bool dark = false;
    if (auto emitter = scene.particleSystems.find(id); emitter != scene.particleSystems.end()) {
      emitter->second.visible = visible;
      noteWakeChange();
      dark = !emitter->second.shown;
    }
    if (auto collider = scene.colliders.find(id); collider != scene.colliders.end()) {
      std::visit([visible](auto& shape) { shape.active = visible; }, collider->second);
    }
    auto renderable = renderables.getInstance(entity);
    if (renderable && !dark) renderables.setLayerMask(renderable, 0xFF, visible ? 0xFF : 0x00);
    if (auto instance = transformWithin(entity)) {
      const std::vector<utils::Entity> children = childrenOf(*instance);
      pending.insert(pending.end(), children.rbegin(), children.rend());
    }
  }
}

void visibilityAfterMove(EntityId entity, EntityId oldParent, EntityId newParent) {
  const auto& hidden = hiddenEntities();
  if (hidden.empty() || hidden.contains(entity)) return;
  const bool visible = getVisibleInHierarchy(newParent);
  if (getVisibleInHierarchy(oldParent) != visible) updateVisibleChild(toEntity(entity), visible, getScene(entity));
}

void forgetHidden(EntityId entity) { hiddenEntities().erase(entity); }

void setVisible(EntityId entity, bool visible) {
  if (!transformOf(entity)) return;
  if (visible) {
    hiddenEntities().erase(entity);
  } else {
    hiddenEntities().insert(entity);
  }
  updateVisibleChild(toEntity(entity), visible, getScene(entity));
}

bool isVisible(EntityId entity) {
  if (!transformOf(entity)) return false;
  const auto& hidden = hiddenEntities();
  if (hidden.empty()) return true;
  if (hidden.contains(entity)) return false;
  return getVisibleInHierarchy(getParent(entity));
}

void setVisibleAll(SceneId sceneId, bool visible) {
  SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr) return;
  // A snapshot: the set is not changed here, but a walk must not see it rehashed.
  const std::vector<EntityId> hidden(hiddenEntities().begin(), hiddenEntities().end());
  for (EntityId entity : hidden) {
    if (transformOf(entity) && scene->scene->hasEntity(toEntity(entity))) {
      updateVisibleChild(toEntity(entity), visible, *scene);
    }
  }
}

}  // namespace creator3d
