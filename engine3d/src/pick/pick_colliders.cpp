// Pick colliders (a box or a sphere in the entity's own space, kept in the scene that holds the
// entity) and the pick under a view point.
#include "pick_colliders.h"

#include "entity_access.h"
#include "pick_math.h"
#include "transform_math.h"

#include <filament/Box.h>
#include <filament/Camera.h>
#include <filament/Engine.h>
#include <filament/RenderableManager.h>
#include <math/mat4.h>
#include <utils/EntityManager.h>

#include <cmath>
#include <initializer_list>
#include <limits>
#include <variant>

namespace creator3d {
namespace {

using filament::math::float3;

// How far the physics step of the view pick reaches along the unit view ray.
constexpr float kPhysicsPickDistance = 1000;

// Written into the scene holding the entity, replacing whatever collider it had; active whatever
// the entity's visibility.
void store(EntityId entity, const Collider& collider) {
  if (!transformOf(entity)) return;
  getScene(entity).colliders[entity] = collider;
}

std::optional<float> hit(const Collider& collider, float3 origin, float3 direction) {
  if (const auto* box = std::get_if<BoxCollider>(&collider)) {
    return rayHitsBox(origin, direction, box->centre, box->halfExtents);
  }
  const auto& sphere = std::get<SphereCollider>(collider);
  return rayHitsSphere(origin, direction, sphere.centre, sphere.radius);
}

bool isActive(const Collider& collider) {
  return std::visit([](const auto& shape) { return shape.active; }, collider);
}

[[maybe_unused]] const bool kHookInstalled = [] {
  layer().hooks.destroyColliders = &destroyColliders;
  return true;
}();

}  // namespace

void setColliderBox(EntityId entity, float cx, float cy, float cz, float sizeX, float sizeY, float sizeZ) {
  if (!allFinite({cx, cy, cz, sizeX, sizeY, sizeZ})) return;
  store(entity, BoxCollider{{cx, cy, cz}, float3{sizeX, sizeY, sizeZ} / 2.0f, true});
}

void setColliderSphere(EntityId entity, float cx, float cy, float cz, float radius) {
  if (!allFinite({cx, cy, cz, radius})) return;
  store(entity, SphereCollider{{cx, cy, cz}, radius, true});
}

void setColliderFromMesh(EntityId entity, EntityId meshEntity, uint8_t kind) {
  LayerState& state = layer();
  if (kind != 0 || !isScriptEntity(meshEntity)) return;
  const filament::RenderableManager& renderables = state.engine->getRenderableManager();
  const auto renderable = renderables.getInstance(toEntity(meshEntity));
  if (!renderable) return;
  const filament::Box& box = renderables.getAxisAlignedBoundingBox(renderable);
  store(entity, BoxCollider{box.center, box.halfExtent, true});
}

EntityId raycastInScene(const SceneStruct& scene, float3 origin, float3 direction) {
  LayerState& state = layer();
  if (state.engine == nullptr) return 0;
  const filament::TransformManager& transforms = state.engine->getTransformManager();
  EntityId nearest = 0;
  float nearestT = std::numeric_limits<float>::infinity();
  for (const auto& [entity, collider] : scene.colliders) {
    if (!isActive(collider)) continue;
    const auto instance = transformOf(entity);
    if (!instance) continue;  // destroyed: never picked
    // The affine inverse of the world matrix. The direction is not normalised in the entity's
    // space, so t stays the world parameter.
    const filament::math::mat4f& world = transforms.getWorldTransform(*instance);
    const filament::math::mat3f toLocal = inverse(world.upperLeft());
    const float3 localOrigin = toLocal * (origin - world[3].xyz);
    const float3 localDirection = toLocal * direction;
    const auto t = hit(collider, localOrigin, localDirection);
    if (t && *t > 0 && *t < nearestT) {
      nearest = entity;
      nearestT = *t;
    }
  }
  return nearest;
}

EntityId raycastInScene(SceneId sceneId, const float* origin3, const float* direction3) {
  const SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr || origin3 == nullptr || direction3 == nullptr) return 0;
  return raycastInScene(*scene, float3{origin3[0], origin3[1], origin3[2]},
                        float3{direction3[0], direction3[1], direction3[2]});
}

EntityId raycastView(float x, float y) {
  LayerState& state = layer();
  const SceneStruct* current = state.currentScene;
  if (state.engine == nullptr || current == nullptr || current->camera == nullptr || !allFinite({x, y})) return 0;
  const filament::math::mat4f model = current->camera->getModelMatrix();
  const float3 origin{model[3][0], model[3][1], model[3][2]};
  float view[3];
  getCameraViewDirection(current->index, x, y, view);
  const float3 direction{view[0], view[1], view[2]};
  if (direction == float3{0, 0, 0}) return 0;  // no viewport yet
  for (auto linked = current->linkedScenes.rbegin(); linked != current->linkedScenes.rend(); ++linked) {
    if (const SceneStruct* scene = sceneAt(*linked)) {
      if (const EntityId entity = raycastInScene(*scene, origin, direction)) return entity;
    }
  }
  // A pickable body wins over the current scene's colliders, whatever their distances.
  if (const EntityId entity = physicsRaycast(nullptr, origin.x, origin.y, origin.z, direction.x, direction.y,
                                             direction.z, kPhysicsPickDistance)) {
    return entity;
  }
  return raycastInScene(*current, origin, direction);
}

// The records live in the scene tables, which the engine's teardown empties itself.
void destroyColliders() {}

}  // namespace creator3d
