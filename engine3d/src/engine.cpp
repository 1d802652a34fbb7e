// The engine's start and teardown.
#include "display_probe.h"
#include "engine_ledger.h"
#include "engine_lines_aside.h"
#include "layer_state.h"
#include "output_encoding.h"
#include "warm_up.h"

#include "platform/print_line.h"

#include <filament/Camera.h>
#include <filament/ColorGrading.h>
#include <filament/Engine.h>
#include <filament/IndirectLight.h>
#include <filament/MaterialInstance.h>
#include <filament/Scene.h>
#include <filament/Skybox.h>
#include <filament/Texture.h>
#include <filament/View.h>
#include <utils/EntityManager.h>

#include <cstdlib>
#include <string_view>
#include <unordered_set>
#include <utility>

namespace creator3d {
namespace {

constexpr std::string_view kCreationFailed =
    "[creator-gl] ERROR: Filament Engine creation failed (GPU/driver unavailable)";

bool noopBackendChosen() {
  const char* choice = std::getenv("VANTREL_3D_BACKEND");
  return choice != nullptr && std::string_view(choice) == "noop";
}

// What a second engine must not inherit from the first: the frame's targets, the open scene,
// the clock and the records of entities that belonged to the old engine.
void forgetFrameState(LayerState& state) {
  warmCleanup();
  destroySwapChain();
  state.currentScene = nullptr;
  state.lastTime = 0;
  state.frameUpdated = false;
  state.nullScene.animations.clear();
  state.nullScene.particleSystems.clear();
  state.nullScene.colliders.clear();
}

void destroySceneObjects(filament::Engine& engine, SceneStruct& record) {
  if (record.scene != nullptr) engine.destroy(record.scene);
  if (record.view != nullptr) engine.destroy(record.view);
  if (record.skybox != nullptr) engine.destroy(record.skybox);
  if (record.indirectLight != nullptr) engine.destroy(record.indirectLight);
  if (record.reflections != nullptr) engine.destroy(record.reflections);
}

void destroyCameras(filament::Engine& engine, const std::vector<std::unique_ptr<SceneStruct>>& scenes) {
  std::unordered_set<uint32_t> done;  // one entity may carry the camera of several scenes
  for (const auto& record : scenes) {
    if (record->camera == nullptr) continue;
    const utils::Entity entity = record->camera->getEntity();
    if (done.insert(entity.getId()).second) engine.destroyCameraComponent(entity);
  }
}

}  // namespace

LayerState& layer() {
  static auto* state = new LayerState();
  return *state;
}

bool hasEngine() { return layer().engine != nullptr; }

utils::Entity toEntity(EntityId id) { return utils::Entity::import(static_cast<int32_t>(id)); }

SceneStruct* sceneAt(SceneId scene) {
  LayerState& state = layer();
  if (state.engine == nullptr || scene >= state.scenes.size()) return nullptr;
  return state.scenes[scene].get();
}

void init() {
  LayerState& state = layer();
  if (state.engine != nullptr) {
    forgetFrameState(state);
    destroyEngine();
  }
  filament::Engine* engine = nullptr;
  if (noopBackendChosen()) {
    if (engineLibrariesLoad(false)) {
      const EngineLinesAside aside;
      engine = filament::Engine::create(filament::Engine::Backend::NOOP);
    }
    state.postProcessing = true;
  } else {
    // The probe's connection stays open until Engine::create has returned, by which time the
    // driver thread has opened its own.
    const DisplayProbe probe;
    if (probe.opens()) {
      const EngineLinesAside aside;
      engine = filament::Engine::create(filament::Engine::Backend::OPENGL);
    }
    state.postProcessing = !probe.softwareRenderer();
  }
  if (engine == nullptr) {
    platform::printLine(kCreationFailed);
    return;
  }
  state.engine = engine;
  ++state.engineSerial;
  // Filament 1.9's default grading tone-maps with ACES_LEGACY, which the software path's final
  // pass does not: every View takes this linear one instead.
  state.colorGrading =
      filament::ColorGrading::Builder().toneMapping(filament::ColorGrading::ToneMapping::LINEAR).build(*engine);
  state.ncm = std::make_unique<utils::NameComponentManager>(utils::EntityManager::get());
  if (state.hooks.physicsInit != nullptr) state.hooks.physicsInit();
}

void destroyEngine() {
  LayerState& state = layer();
  if (state.engine == nullptr) return;
  filament::Engine& engine = *state.engine;
  if (state.hooks.physicsShutdown != nullptr) state.hooks.physicsShutdown();
  if (state.hooks.destroyColliders != nullptr) state.hooks.destroyColliders();
  // Nothing may keep pointing into the old engine: the warm-up, the frame's targets, the open
  // scene.
  warmCleanup();
  destroySwapChain();
  destroyOutputEncoding();
  state.currentScene = nullptr;
  for (auto& record : state.scenes) destroySceneObjects(engine, *record);
  if (state.colorGrading != nullptr) engine.destroy(state.colorGrading);  // after the Views using it
  state.colorGrading = nullptr;
  destroyCameras(engine, state.scenes);
  if (state.hooks.destroyGlbResources != nullptr) state.hooks.destroyGlbResources();
  if (state.hooks.destroyRenderables != nullptr) state.hooks.destroyRenderables();
  // Each instance once, and only those made here: getMaterial may list one instance under several
  // ids, and instances of glTF assets were destroyed with them above.
  for (filament::MaterialInstance* instance : state.createdInstances) engine.destroy(instance);
  state.createdInstances.clear();
  state.materialInstances.clear();
  state.materials.clear();
  state.textures.clear();
  state.scenes.clear();
  state.lastAddedScene.clear();
  const std::unordered_set<EntityId> entities = std::move(state.scriptEntities);
  state.scriptEntities.clear();
  state.ncm.reset();
  // The ledger's marks of the driver's progress are fences of this engine.
  ledgerDrain();
  filament::Engine::destroy(&state.engine);
  state.engine = nullptr;
  // The entity manager serves the whole process: the next engine finds these free again.
  for (const EntityId id : entities) utils::EntityManager::get().destroy(toEntity(id));
}

void abandonEngine() {
  LayerState& state = layer();
  if (state.engine == nullptr) return;
  state.currentScene = nullptr;
  state.swapChain = nullptr;
  state.renderer = nullptr;
  state.engine = nullptr;
}

bool creatorHasPhysics() { return true; }

}  // namespace creator3d
