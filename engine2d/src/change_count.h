// The count of changes to what a 2D frame draws (c2dChangeCount). Every call that changes the
// tables, the open scene, the viewport, the clear colour or a texture notes one, whether or not
// it changed anything; within a frame, physics poses and animation frames note one when they
// move something.
#pragma once

#include <cstdint>

namespace engine2d {

void noteChange();
uint64_t changeCount();

// Whether time alone would move the world (c2dAdvancesWithTime) may have changed: a frame's
// physics steps or animation advance ran, or events were delivered. noteChange counts as one too.
void noteWakeChange();

}  // namespace engine2d
