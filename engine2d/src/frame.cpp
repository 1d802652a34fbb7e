// One 2D frame: physics, animation, the pass, then the events queued during the frame.
#include <algorithm>
#include <cmath>

#include "animation_steps.h"
#include "c2d.h"
#include "change_count.h"
#include "physics/physics_frame.h"
#include "platform/gl/context.h"
#include "platform/gl/render_target.h"
#include "render_targets.h"
#include "renderer.h"

using namespace engine2d;

namespace {

// Seconds since the previous frame, limited to 0 .. 0.05; 0 for the first frame. A time that is
// not finite counts as no time passing and is not remembered.
float frameDelta(double nowMs) {
  if (!std::isfinite(nowMs)) return 0;
  const double previous = g_renderer.previousMs;
  g_renderer.previousMs = nowMs;
  if (previous == 0) return 0;
  return static_cast<float>(std::clamp((nowMs - previous) / 1000.0, 0.0, 0.05));
}

void runFrame(int32_t target, double nowMs) {
  if (!g_renderer.initialised) return;
  const float dt = frameDelta(nowMs);
  c2d_physicsStep(dt);
  c2d_physicsSyncForRender();
  advanceAnimations(dt);
  // What the pass draws; changes the events below make are for the next frame.
  g_renderer.drawnChanges = changeCount();

  const Scene2D* scene = isLiveScene(g_activeScene) ? &g_scenes[g_activeScene] : nullptr;
  const float* clear = scene != nullptr && scene->hasClearColor ? scene->clearColor : g_clearColor;
  if (const platform::gl::RenderTarget* pass = findTarget(target)) {
    platform::gl::CurrentScope current(*rendererContext());
    if (current.ok()) {
      pass->beginPass(clear, g_viewportW, g_viewportH);
      if (scene != nullptr) rendererDrawScene(*scene);
      platform::gl::RenderTarget::endPass();
    }
  }

  flushAnimationEvents();
  c2d_flushPhysicsEvents();
}

}  // namespace

extern "C" {

int32_t rezazad2oVersion(void) { return 1; }

void c2dInitGL(void) { g_renderer.initialised = true; }

bool c2dGLAvailable(void) { return rendererContext() != nullptr; }

void c2dRenderGL(int32_t target, double nowMs) { runFrame(target, nowMs); }

void c2dRender(double nowMs) { runFrame(0, nowMs); }

}  // extern "C"
