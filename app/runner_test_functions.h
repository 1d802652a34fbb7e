#pragma once
// The "test." functions that only vantrel-script registers: ending the run, user input through
// the offscreen root's event path, the pixels the root shows, the root's size and pixel ratio,
// 2D and 3D frames, the UI store's self-test hooks, the test native view plug-in's counts,
// lazily loaded libraries made to look missing and a process out of file handles.
// All of them live in one table in runner_test_functions.cpp.

#include "runner_ar_fake.h"
#include "runner_swatch_views.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace platform::view {
class View;
}

namespace vantrel {

class VantrelEngine;
class OffscreenRoot;

struct RunnerTest {
  VantrelEngine& engine;
  OffscreenRoot& root;
  // Set by the first test.exit; the main loop is asked to end then.
  std::optional<int> exitStatus = std::nullopt;
  // The clock of the frames test.render2d draws, in milliseconds: 16 more before each frame.
  double clock2dMs = 0;
  // The frame time of test.render3d and the 3D view it counts for (a new view starts again from
  // the media clock at its making).
  int64_t clock3dMs = 0;
  std::weak_ptr<platform::view::View> clock3dView = {};
  // The AR controllers of the factory "test".
  RunnerARFake arFake = {};
  // The native view plug-in "test.swatch".
  RunnerSwatchViews swatches = {};
};

// Registers every function of the table and the AR fake's factory; `test` must outlive the
// engine's script calls.
void registerRunnerTestFunctions(RunnerTest& test);

}  // namespace vantrel
