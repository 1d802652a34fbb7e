// A swap chain and renderer set aside while an off-screen pair draws, then put back, so that a
// live view keeps drawing on its own window after a headless render.
#include "layer_state.h"

namespace creator3d {
namespace {

struct Aside {
  bool held = false;
  filament::Engine* engine = nullptr;  // the pair belongs to this engine only
  filament::SwapChain* swapChain = nullptr;
  filament::Renderer* renderer = nullptr;
  uint32_t width = 0;
  uint32_t height = 0;
  float densityX = 1;
  float densityY = 1;
};

Aside& aside() {
  static Aside slot;
  return slot;
}

}  // namespace

bool setSwapChainAside() {
  LayerState& state = layer();
  Aside& slot = aside();
  if (state.engine == nullptr || slot.held) return false;
  slot = Aside{true,          state.engine,
               state.swapChain, state.renderer,
               state.currentViewportWidth, state.currentViewportHeight,
               state.densityX,  state.densityY};
  state.swapChain = nullptr;
  state.renderer = nullptr;
  return true;
}

void restoreSwapChain() {
  LayerState& state = layer();
  Aside& slot = aside();
  if (!slot.held) return;
  const Aside saved = slot;
  slot = Aside{};
  // A pair of an engine that has since been destroyed went with it.
  if (state.engine == nullptr || state.engine != saved.engine) return;
  destroySwapChain();
  state.swapChain = saved.swapChain;
  state.renderer = saved.renderer;
  setViewport(saved.width, saved.height);
  setDensityGL(saved.densityX, saved.densityY);
}

}  // namespace creator3d
