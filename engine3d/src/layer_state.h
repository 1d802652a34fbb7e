#pragma once
// The process-wide state of the 3D layer. Internal: the flat interface is creator3d.h.

#include "creator3d.h"
#include "layer_hooks.h"
#include "records.h"

#include <filament/Viewport.h>
#include <math/vec3.h>
#include <utils/Entity.h>
#include <utils/NameComponentManager.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace filament {
class Camera;
class ColorGrading;
class Engine;
class Fence;
class IndirectLight;
class Material;
class MaterialInstance;
class Renderer;
class Scene;
class Skybox;
class SwapChain;
class Texture;
class View;
}  // namespace filament

namespace creator3d {

struct SceneStruct {
  filament::View* view = nullptr;
  filament::Camera* camera = nullptr;
  filament::Scene* scene = nullptr;
  uint32_t index = 0;
  float fov = 60;
  float near = 0.01f;
  float far = 1000;
  std::vector<SceneId> linkedScenes;
  std::unordered_map<EntityId, PlayingAnimation> animations;
  std::unordered_map<EntityId, ParticleSystem> particleSystems;
  std::unordered_map<EntityId, Collider> colliders;
  // Owned here so that a replaced one can be destroyed.
  filament::Skybox* skybox = nullptr;
  // The 0xRRGGBB colour setSkybox last gave it (none: the first skybox's).
  std::optional<uint32_t> skyboxColour;
  filament::IndirectLight* indirectLight = nullptr;
  filament::Texture* reflections = nullptr;
};

struct WarmUp {
  filament::Renderer* renderer = nullptr;
  filament::SwapChain* swapChain = nullptr;
  filament::View* view = nullptr;
  filament::Viewport savedViewport{};
  bool savedCulling = true;
  std::chrono::steady_clock::time_point start{};
  filament::Fence* fence = nullptr;
};

struct LayerState {
  filament::Engine* engine = nullptr;
  // Counts the engines built, so that what a part keeps for one engine is never used with the next.
  uint64_t engineSerial = 0;
  std::unique_ptr<utils::NameComponentManager> ncm;
  filament::SwapChain* swapChain = nullptr;
  filament::Renderer* renderer = nullptr;
  int64_t lastTime = 0;
  bool frameUpdated = false;
  UpdateFunc earlyUpdateFunc = nullptr;
  UpdateFunc lateUpdateFunc = nullptr;
  WarmUp warm;
  // Post-processing gives black frames on software GL (see README): off there.
  bool postProcessing = true;
  // The engine's one colour grading, on every scene's View: linear tone mapping, so that the
  // post-processing path shows colours as scripts give them, as the software path does.
  filament::ColorGrading* colorGrading = nullptr;

  std::vector<std::unique_ptr<SceneStruct>> scenes;
  SceneStruct nullScene;
  SceneStruct* currentScene = nullptr;
  uint32_t currentViewportWidth = 0;
  uint32_t currentViewportHeight = 0;
  float densityX = 1;
  float densityY = 1;
  float lastPerspScale = 0;

  // The entities made through createEntity (clones included) for the current engine: with their
  // descendants and loaded glTF instances, the only ones scripts may name.
  std::unordered_set<EntityId> scriptEntities;

  // The scene an entity was last added to, asked first by getScene while that scene holds it.
  std::unordered_map<EntityId, SceneId> lastAddedScene;

  std::vector<filament::Material*> materials;
  std::vector<filament::MaterialInstance*> materialInstances;
  // The instances the layer made and adopted, which the teardown destroys. The others that
  // getMaterial lists belong to a glTF asset (gone with it) or are a material's default instance.
  std::unordered_set<filament::MaterialInstance*> createdInstances;
  std::vector<filament::Texture*> textures;

  LayerHooks hooks;
};

LayerState& layer();

// The scene record for an id, or nothing when the id names no scene.
SceneStruct* sceneAt(SceneId scene);
// The scene whose Filament Scene holds the entity first in table order, else the scene-less record.
SceneStruct& getScene(EntityId entity);
// Moves the entity's own records (animation, particle system, collider) from one scene record to
// another; a record the target already holds stays and the moved one is dropped.
void move_elements(EntityId entity, SceneStruct& from, SceneStruct& to);

// Materials read the projection scale from this float4 parameter.
inline constexpr const char* kProjectionScaleParameter = "projectionScale";
// Appends a material instance to the table, giving it the current projection scale; its id.
uint32_t adoptMaterialInstance(filament::MaterialInstance* instance);
void publishProjectionScale();

utils::Entity toEntity(EntityId id);
// Whether scripts may name the entity: alive, and made through createEntity, or hanging below
// such an entity or below a loaded glTF root, or such a root. The entities Filament and the layer
// make for their own use (skyboxes, the final pass, ...) never are.
bool isScriptEntity(EntityId entity);

// A skybox of one colour given in sRGB, as every colour scripts give is; Filament draws the
// skybox's colour as linear light.
filament::Skybox* solidSkybox(filament::Engine& engine, filament::math::float3 srgb);

}  // namespace creator3d

namespace creator3d {
// A renderer with the layer's clear options (transparent black, cleared, discarded).
filament::Renderer* createClearingRenderer(filament::Engine& engine);
}  // namespace creator3d
