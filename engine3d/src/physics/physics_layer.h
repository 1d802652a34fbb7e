#pragma once
// The physics steps the engine's start, teardown and frame run (through layer_hooks.h). Internal.

#include "creator3d.h"

namespace creator3d {

// Builds the physics world when none exists; also run on demand by body and character creation.
void physicsInit();
// Tears the world down with its bodies, characters and shapes; ids keep counting.
void physicsShutdown();
// Fixed steps of 1/60 s for the frame's elapsed seconds, then characters, then contact events.
void physicsStep(float dt);
// Writes the bodies' poses into their entities' transforms.
void physicsSyncForRender();
// Whether a step would move something: a dynamic body awake, a kinematic body or a character
// with a velocity, a body not yet shown at its resting pose, or contact events waiting.
bool physicsAdvances();
// Puts the four steps above and the entity-destruction step into the layer's hooks.
void installPhysicsHooks();

}  // namespace creator3d
