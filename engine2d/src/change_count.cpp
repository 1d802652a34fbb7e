// What moves a 2D frame's picture: the change count, and whether time alone would move it.
#include "change_count.h"

#include <cmath>

#include "animation_steps.h"
#include "c2d.h"
#include "physics_frame.h"
#include "renderer.h"

namespace engine2d {

namespace {
uint64_t g_changes = 0;
}  // namespace

void noteChange() { ++g_changes; }

uint64_t changeCount() { return g_changes; }

}  // namespace engine2d

using namespace engine2d;

extern "C" {

uint64_t c2dChangeCount(void) { return g_changes; }

uint64_t c2dDrawnChangeCount(void) { return g_renderer.drawnChanges; }

bool c2dAdvancesWithTime(void) {
  return c2d_physicsAdvances() || animationsAdvance() || !g_animEvents.empty();
}

void c2dSetPreviousFrameTime(double nowMs) { g_renderer.previousMs = std::isfinite(nowMs) ? nowMs : 0; }

}  // extern "C"
