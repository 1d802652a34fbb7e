#pragma once
// The "test." functions that only vantrel-script registers: ending the run, user input through
// the offscreen root's event path, the pixels the root shows, the root's size and pixel ratio,
// 2D and 3D frames, and the UI store's self-test hooks. All of them live in one table in
// runner_test_functions.cpp.

#include <optional>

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
};

// Registers every function of the table; `test` must outlive the engine's script calls.
void registerRunnerTestFunctions(RunnerTest& test);

}  // namespace vantrel
