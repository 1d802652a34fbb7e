// Drawing a scene once on a hidden target so that its shaders exist before it is shown.
#include "warm_up.h"

#include "engine_ledger.h"
#include "frame.h"
#include "layer_state.h"

#include "platform/print_line.h"

#include <filament/Engine.h>
#include <filament/Fence.h>
#include <filament/Renderer.h>
#include <filament/Scene.h>
#include <filament/SwapChain.h>
#include <filament/View.h>

#include <string>

namespace creator3d {
namespace {

// Warm-up target size used when no viewport size has been recorded (a zero width or height).
constexpr uint32_t kDefaultWarmWidth = 1170;
constexpr uint32_t kDefaultWarmHeight = 2532;

// Clearing warm.view makes a second call do nothing, so both warmScene and warmCleanup can call
// it.
void restoreView(WarmUp& warm) {
  if (warm.view == nullptr) return;
  warm.view->setFrustumCullingEnabled(warm.savedCulling);
  warm.view->setViewport(warm.savedViewport);
  warm.view = nullptr;
}

// Without the installed hook the warm-up draws only what is already visible.
void showHidden(SceneId scene, bool visible) {
  if (layer().hooks.setVisibleAll != nullptr) layer().hooks.setVisibleAll(scene, visible);
}

}  // namespace

void warmCleanup() {
  LayerState& state = layer();
  WarmUp& warm = state.warm;
  restoreView(warm);
  // Without an engine the objects cannot be destroyed, so the whole state is simply reset.
  if (state.engine == nullptr) {
    warm = WarmUp{};
    return;
  }
  // The ledger entry is given back only when a renderer exists, matching the take in warmScene.
  if (warm.renderer != nullptr) ledgerGiveBack({Made::WarmUp, 0});
  if (warm.fence != nullptr) state.engine->destroy(warm.fence);
  if (warm.swapChain != nullptr) state.engine->destroy(warm.swapChain);
  if (warm.renderer != nullptr) state.engine->destroy(warm.renderer);
  // Nulled so that warmSceneReady and a later cleanup see no warm-up pending.
  warm.fence = nullptr;
  warm.swapChain = nullptr;
  warm.renderer = nullptr;
}

bool warmScene(SceneId sceneId) {
  LayerState& state = layer();
  SceneStruct* scene = sceneAt(sceneId);
  if (scene == nullptr) return false;
  // An earlier warm-up is ended first, so at most one set of warm-up objects exists.
  warmCleanup();
  // Refused when the ledger cannot grant the cost; nothing has been created yet.
  if (!ledgerTake("warmRender", {Made::WarmUp, 0}, costOf(Made::WarmUp))) return false;
  const uint32_t width = state.currentViewportWidth != 0 ? state.currentViewportWidth : kDefaultWarmWidth;
  const uint32_t height = state.currentViewportHeight != 0 ? state.currentViewportHeight : kDefaultWarmHeight;
  WarmUp& warm = state.warm;
  warm.renderer = createClearingRenderer(*state.engine);
  warm.swapChain = state.engine->createSwapChain(width, height, 0);
  warm.view = scene->view;
  warm.savedViewport = scene->view->getViewport();
  warm.savedCulling = scene->view->isFrustumCullingEnabled();
  // A full-size viewport with culling off, so renderables outside the camera's frustum are drawn
  // as well.
  scene->view->setViewport({0, 0, width, height});
  scene->view->setFrustumCullingEnabled(false);
  showHidden(sceneId, true);
  const size_t renderables = scene->scene->getRenderableCount();
  // On failure the hidden entities are hidden again and cleanup restores the View and gives the
  // ledger entry back.
  if (!warm.renderer->beginFrame(warm.swapChain)) {
    showHidden(sceneId, false);
    platform::printLine("[warmScene] beginFrame failed — nothing warmed");
    warmCleanup();
    return false;
  }
  // Without a camera the frame is begun and ended but nothing is drawn.
  if (scene->camera != nullptr) warm.renderer->render(scene->view);
  warm.renderer->endFrame();
  // The open scene must never render at the warm-up size: the View gets its own settings back
  // as soon as the warm-up frame is recorded.
  restoreView(warm);
  showHidden(sceneId, false);
  warm.start = std::chrono::steady_clock::now();
  platform::printLine("[warmScene] begin: scene " + std::to_string(sceneId) + ", " + std::to_string(renderables) +
                      " renderables, " + std::to_string(width) + "x" + std::to_string(height));
  // A fence after the frame marks its completion; warmSceneReady polls it.
  warm.fence = state.engine->createFence();
  warm.fence->wait(filament::Fence::Mode::FLUSH, 0);  // kicks the driver without waiting
  return true;
}

// Polls without blocking: true when nothing is pending, false while the fence times out; any other
// status is reported as ok or error and the warm-up is cleaned up.
bool warmSceneReady() {
  LayerState& state = layer();
  WarmUp& warm = state.warm;
  if (warm.fence == nullptr || state.engine == nullptr) return true;
  const filament::Fence::FenceStatus status =
      warm.fence->wait(filament::Fence::Mode::FLUSH, 0);
  if (status == filament::Fence::FenceStatus::TIMEOUT_EXPIRED) return false;
  const auto elapsed = std::chrono::steady_clock::now() - warm.start;
  // Integer division truncates: 2,500,000 ns reports 2 ms.
  const long long ms = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count() / 1000000;
  platform::printLine("[warmScene] complete in " + std::to_string(ms) + " ms (status=" +
                      (status == filament::Fence::FenceStatus::CONDITION_SATISFIED ? "ok" : "error") + ")");
  warmCleanup();
  return true;
}

}  // namespace creator3d
