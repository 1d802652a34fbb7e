// The swap chain and renderer that frames go to.
#include "layer_state.h"
#include "output_encoding.h"

#include <filament/Engine.h>
#include <filament/Renderer.h>
#include <filament/SwapChain.h>

namespace creator3d {
namespace {

// Every frame starts from transparent black: the target is cleared and its earlier content
// discarded rather than kept.
filament::Renderer* newRenderer(filament::Engine& engine) {
  filament::Renderer* renderer = engine.createRenderer();
  filament::Renderer::ClearOptions options;  // this Filament has no stencil clear value
  options.clearColor = {0, 0, 0, 0};
  options.clear = true;
  options.discard = true;
  renderer->setClearOptions(options);
  return renderer;
}

// The caller has already created the new swap chain, so for a moment the old and new swap chains
// both exist.
void makeCurrent(LayerState& state, filament::SwapChain* swapChain) {
  // The previous pair is no longer reachable once replaced: it goes now.
  destroySwapChain();
  noteFrameChange();
  state.swapChain = swapChain;
  state.renderer = newRenderer(*state.engine);
}

}  // namespace

filament::Renderer* createClearingRenderer(filament::Engine& engine) { return newRenderer(engine); }

// Without an engine or window, nothing changes and the current pair stays.
void createSwapChain(void* nativeWindow) {
  LayerState& state = layer();
  if (state.engine == nullptr || nativeWindow == nullptr) return;
  makeCurrent(state, state.engine->createSwapChain(nativeWindow, 0));
}

void createSwapChainHeadless(uint32_t width, uint32_t height) {
  LayerState& state = layer();
  if (state.engine == nullptr || width == 0 || height == 0) return;
  makeCurrent(state, state.engine->createSwapChain(width, height, 0));
}

// Both pointers are nulled, so beginFrame refuses until a new pair is made.
void destroySwapChain() {
  LayerState& state = layer();
  if (state.engine == nullptr) return;
  if (state.swapChain != nullptr) state.engine->destroy(state.swapChain);
  if (state.renderer != nullptr) state.engine->destroy(state.renderer);
  state.swapChain = nullptr;
  state.renderer = nullptr;
}

// False when any of the three is missing. Otherwise the output encoding is prepared first, and
// Filament's answer is passed on; a false from Filament means this frame is skipped.
bool beginFrame() {
  LayerState& state = layer();
  if (state.engine == nullptr || state.renderer == nullptr || state.swapChain == nullptr) return false;
  prepareOutputEncoding();
  return state.renderer->beginFrame(state.swapChain);
}

}  // namespace creator3d
