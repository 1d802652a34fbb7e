#pragma once
// The runner's 3D frame functions (test.headless3d, test.viewport3d, test.frame3d,
// test.renderFrame3d, test.readPixels3d) and the engine's room (test.engineHeld3d): bodies for
// rows of the runner's one test table. Without a 3D engine each answers false, null, zeros or
// nothing.

#include "engine/callback_registry.h"

#include <JavaScriptCore/JavaScript.h>

#include <span>

namespace vantrel {

class VantrelEngine;

namespace runner3d {

using Args = std::span<const JSValueRef>;

NativeResult headless3d(VantrelEngine& engine, JSContextRef context, Args arguments);
NativeResult viewport3d(VantrelEngine& engine, JSContextRef context, Args arguments);
NativeResult frame3d(VantrelEngine& engine, JSContextRef context, Args arguments);
NativeResult renderFrame3d(VantrelEngine& engine, JSContextRef context, Args arguments);
NativeResult readPixels3d(VantrelEngine& engine, JSContextRef context, Args arguments);
// test.engineHeld3d(): {entities, smallHandles, mediumHandles, largeHandles, frameBytes, waits},
// what the 3D engine holds of its bounded resources (zeros without an engine).
NativeResult engineHeld3d();

}  // namespace runner3d
}  // namespace vantrel
