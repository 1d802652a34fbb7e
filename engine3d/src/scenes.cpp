// The scene table, the open scene, the shared viewport and pixel density.
#include "camera.h"
#include "engine_ledger.h"
#include "layer_state.h"
#include "output_encoding.h"

#include <filament/Engine.h>
#include <filament/Scene.h>
#include <filament/Skybox.h>
#include <filament/View.h>

namespace creator3d {
namespace {

// Every linked scene's view gets the same rectangle as the open scene; ids that sceneAt no longer
// resolves are skipped.
void setViewportOfLinked(const SceneStruct& scene, const filament::Viewport& viewport) {
  for (SceneId linked : scene.linkedScenes) {
    if (SceneStruct* other = sceneAt(linked)) other->view->setViewport(viewport);
  }
}

// The rectangle starts at the corner and takes the last size given to setViewport, so 800 by 600
// gives {0, 0, 800, 600}.
filament::Viewport sharedViewport() {
  const LayerState& state = layer();
  return {0, 0, state.currentViewportWidth, state.currentViewportHeight};
}

}  // namespace

// The new id is the table's size before the push, so the record lands at that position and its
// index equals the id: with three scenes, the next one is 3.
SceneId createScene() {
  LayerState& state = layer();
  if (state.engine == nullptr) return 0;
  // The scene with its view, and its first skybox, which setSkybox replaces.
  const SceneId id = static_cast<SceneId>(state.scenes.size());
  // Both ledger entries are taken before any Filament object exists, so a refusal has nothing to
  // destroy; when the skybox is refused, the scene's entry is given back so neither stays held.
  if (!ledgerTake("createScene", {Made::Scene, id}, costOf(Made::Scene))) return 0;
  if (!ledgerTake("createScene", {Made::Skybox, id}, costOf(Made::Skybox))) {
    ledgerGiveBack({Made::Scene, id});
    return 0;
  }
  filament::Engine& engine = *state.engine;
  auto record = std::make_unique<SceneStruct>();
  record->scene = engine.createScene();
  record->view = engine.createView();
  record->skybox = solidSkybox(engine, {0.1f, 0.25f, 0.57f});
  record->scene->setSkybox(record->skybox);
  record->view->setScene(record->scene);
  record->view->setPostProcessingEnabled(state.postProcessing);
  record->view->setColorGrading(state.colorGrading);
  record->index = id;
  state.scenes.push_back(std::move(record));
  return state.scenes.back()->index;
}

// An unknown id leaves the current scene as it was. Otherwise the scene becomes current, its view
// is bound to its own scene again, and it and each linked scene take the shared viewport.
void openScene(SceneId sceneId) {
  SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr) return;
  layer().currentScene = scene;
  scene->view->setScene(scene->scene);
  scene->view->setViewport(sharedViewport());
  applyProjection(*scene);
  setViewportOfLinked(*scene, sharedViewport());
}

// Only the current scene and the output target go; the viewport size stays in the layer state for
// the next openScene.
void closeScene() {
  layer().currentScene = nullptr;
  releaseOutputTarget();
}

bool currentSceneId(SceneId* out) {
  const SceneStruct* scene = layer().currentScene;
  if (scene == nullptr) return false;
  if (out != nullptr) *out = scene->index;
  return true;
}

uint32_t sceneCount() { return static_cast<uint32_t>(layer().scenes.size()); }

// The size is stored even with no engine or open scene, so a later openScene picks it up through
// sharedViewport.
void setViewport(uint32_t width, uint32_t height) {
  noteFrameChange();
  LayerState& state = layer();
  state.currentViewportWidth = width;
  state.currentViewportHeight = height;
  SceneStruct* scene = state.currentScene;
  if (state.engine == nullptr || scene == nullptr) return;
  scene->view->setViewport(sharedViewport());
  applyProjection(*scene);
  setViewportOfLinked(*scene, sharedViewport());
  publishProjectionScale();
}

// Only stored here; the frame is marked changed so the new density shows.
void setDensityGL(float x, float y) {
  noteFrameChange();
  LayerState& state = layer();
  state.densityX = x;
  state.densityY = y;
}

}  // namespace creator3d
