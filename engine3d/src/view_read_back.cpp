// The on-screen view's frame: the update step when the frame has not run it, the open scene's
// views, and, when asked, a read-back of what they drew; the begun frame always ends.
#include "engine_ledger.h"
#include "frame.h"
#include "layer_state.h"

#include <backend/PixelBufferDescriptor.h>
#include <filament/Renderer.h>

namespace creator3d {
namespace {

struct Landing {
  ReadBackDone done;
  void* user;
};

void landed(void* /*buffer*/, size_t /*size*/, void* data) {
  auto* landing = static_cast<Landing*>(data);
  landing->done(landing->user);
  delete landing;
}

}  // namespace

bool renderReadBack(int64_t timeMs, uint8_t* destination, uint32_t width, uint32_t height, ReadBackDone done,
                    void* user) {
  LayerState& state = layer();
  if (state.engine == nullptr || state.renderer == nullptr) return false;
  bool reading = false;
  if (state.currentScene != nullptr && !state.frameUpdated) {
    const FrameMark mark = FrameMark::now();
    runUpdateStep(timeMs);
    // The update's callbacks may have taken the begun frame's renderer with its swap chain or
    // engine: that frame is gone. A closed scene leaves the frame to end without drawing.
    if (!mark.sameRenderer()) return false;
  }
  if (state.currentScene != nullptr) {
    renderSceneViews(*state.renderer, *state.currentScene);
    if (destination != nullptr && done != nullptr && width != 0 && height != 0) {
      // Filament's GL read-back of a swap chain delivers the top row first.
      const size_t size = size_t{width} * height * 4;
      state.renderer->readPixels(0, 0, width, height,
                                 filament::backend::PixelBufferDescriptor(
                                     destination, size, filament::backend::PixelDataFormat::RGBA,
                                     filament::backend::PixelDataType::UBYTE, 1, 0, 0, width, landed,
                                     new Landing{done, user}));
      reading = true;
    }
  }
  state.frameUpdated = false;
  ledgerFrameEnds();
  state.renderer->endFrame();
  return reading;
}

}  // namespace creator3d
