// What moves a 2D frame's picture: the change count, and whether time alone would move it.
#include "change_count.h"

#include <cmath>

#include "animation_steps.h"
#include "c2d.h"
#include "physics/physics_frame.h"
#include "renderer.h"

namespace engine2d {

namespace {
uint64_t g_changes = 0;
// Whether time alone moves the world, kept between the changes that may alter it: a sleeping
// view asks at every turn of the main loop, and finding it means walking every body and every
// clip of the open scene.
bool g_advancesKnown = false;
bool g_advances = false;
}  // namespace

void noteChange() {
  ++g_changes;
  g_advancesKnown = false;
}

uint64_t changeCount() { return g_changes; }

void noteWakeChange() { g_advancesKnown = false; }

}  // namespace engine2d

using namespace engine2d;

extern "C" {

uint64_t c2dChangeCount(void) { return g_changes; }

uint64_t c2dDrawnChangeCount(void) { return g_renderer.drawnChanges; }

bool c2dAdvancesWithTime(void) {
  if (!g_animEvents.empty()) return true;
  if (!g_advancesKnown) {
    g_advances = c2d_physicsAdvances() || animationsAdvance();
    g_advancesKnown = true;
  }
  return g_advances;
}

void c2dSetPreviousFrameTime(double nowMs) { g_renderer.previousMs = std::isfinite(nowMs) ? nowMs : 0; }

}  // extern "C"
