// The GPU half of the 2D renderer: its process-wide state, the GL context and the scene pass.
#pragma once

#include <cstdint>
#include <vector>

#include "draw_list.h"

namespace platform::gl {
class Context;
}

namespace engine2d {

struct RendererState {
  bool initialised = false;
  double previousMs = 0;  // 0 = no frame yet
  uint64_t drawnChanges = 0;  // the change count the last frame drew
  int32_t capacity = 0;   // quads the GPU buffers hold
  DrawList list;
  std::vector<uint32_t> indices;
};

extern RendererState g_renderer;

// The renderer's GL context, made on the first call; null without GL (one line said why).
platform::gl::Context* rendererContext();

// Draws the scene in the pass that is open (our context current).
void rendererDrawScene(const Scene2D& scene);

// Largest side and pixel count of a texture or target, before the context's own limit.
constexpr int32_t kMaxSide = 16384;
constexpr int64_t kMaxPixels = int64_t{64} * 1024 * 1024;
bool textureSizeAllowed(int64_t width, int64_t height);

// Frame time and GPU buffers back to the start; the context, program and sampler stay. For tests.
void resetRendererFrameState();

}  // namespace engine2d
