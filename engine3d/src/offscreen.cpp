// Rendering the open scene and reading its pixels back into memory.
#include "engine_ledger.h"
#include "frame.h"
#include "layer_state.h"
#include "output_encoding.h"
#include "wake_state.h"

#include <backend/PixelBufferDescriptor.h>
#include <filament/Renderer.h>
#include <filament/View.h>

#include <algorithm>
#include <cstring>
#include <vector>

namespace creator3d {
namespace {

struct ReadBack {
  uint8_t* destination;
  uint32_t width;
  uint32_t height;
};

// Filament's GL read-back delivers the top row first; callers expect rows from the bottom up.
void flipRows(void* /*buffer*/, size_t /*size*/, void* user) {
  auto* readBack = static_cast<ReadBack*>(user);
  const size_t stride = size_t{readBack->width} * 4;
  std::vector<uint8_t> row(stride);
  for (uint32_t top = 0, bottom = readBack->height - 1; top < bottom; ++top, --bottom) {
    uint8_t* a = readBack->destination + top * stride;
    uint8_t* b = readBack->destination + bottom * stride;
    std::memcpy(row.data(), a, stride);
    std::memcpy(a, b, stride);
    std::memcpy(b, row.data(), stride);
  }
  delete readBack;
}

}  // namespace

void render_to_offscreen(int64_t timeMs, uint8_t* destination) {
  LayerState& state = layer();
  if (state.engine == nullptr || state.renderer == nullptr) return;
  if (state.currentScene == nullptr) {
    // The frame was begun: it is ended even with nothing to draw or read.
    state.renderer->endFrame();
    return;
  }
  if (state.lastTime != 0 && state.hooks.applyGlbAnimations != nullptr) {
    const FrameMark mark = FrameMark::now();
    noteWakeChange();
    // A clock that went back (a headless render restarting at 0 after a view drew) is no time.
    state.hooks.applyGlbAnimations(timeMs > state.lastTime ? static_cast<float>(timeMs - state.lastTime) / 1000.0f
                                                           : 0.0f);
    // An animation's completion may have closed the scene or taken the frame's renderer.
    if (!mark.sameRenderer()) return;
    if (state.currentScene == nullptr) {
      state.renderer->endFrame();
      return;
    }
  }
  state.lastTime = timeMs;
  SceneStruct& scene = *state.currentScene;
  const filament::Viewport& viewport = scene.view->getViewport();
  const uint32_t width = viewport.width;
  const uint32_t height = viewport.height;
  if (scene.camera != nullptr) drawView(*state.renderer, *scene.view);
  if (destination != nullptr && width != 0 && height != 0) {
    const size_t size = size_t{width} * height * 4;
    auto* readBack = new ReadBack{destination, width, height};
    state.renderer->readPixels(0, 0, width, height,
                               filament::backend::PixelBufferDescriptor(
                                   destination, size, filament::backend::PixelDataFormat::RGBA,
                                   filament::backend::PixelDataType::UBYTE, 1, 0, 0, width, flipRows, readBack));
  }
  ledgerFrameEnds();
  state.renderer->endFrame();
}

}  // namespace creator3d
