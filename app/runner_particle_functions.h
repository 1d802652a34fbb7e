#pragma once
// The runner's particle read-out (test.particleState): a body for a row of the runner's one test
// table.

#include "engine/callback_registry.h"

#include <JavaScriptCore/JavaScript.h>

#include <span>

namespace vantrel::runner3d {

// test.particleState(entity): null when the entity has no emitter, else {count, maxParticles,
// capacity, renderMode, indexCount, shown, visible, worldSpace, positions, velocities, ages}.
NativeResult particleState(JSContextRef context, std::span<const JSValueRef> arguments);

}  // namespace vantrel::runner3d
