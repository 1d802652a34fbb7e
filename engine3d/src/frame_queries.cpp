// What a headless driver of frames asks of the layer.
#include "layer_state.h"

#include <filament/Engine.h>

namespace creator3d {

bool hasSwapChain() { return layer().engine != nullptr && layer().swapChain != nullptr; }

void viewportSize(uint32_t* width, uint32_t* height) {
  if (width != nullptr) *width = layer().currentViewportWidth;
  if (height != nullptr) *height = layer().currentViewportHeight;
}

void finishPendingWork() {
  if (layer().engine != nullptr) layer().engine->flushAndWait();
}

}  // namespace creator3d
