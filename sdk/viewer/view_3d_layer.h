#pragma once
// What the 3D view asks of the 3D layer, as a table of plain functions: the real layer by
// default, a recording stand-in in tests.

#include "creator3d.h"

#include <cstdint>

namespace vantrel {

struct View3DLayer {
  bool (*hasEngine)();
  bool (*hasSwapChain)();
  void (*createSwapChainHeadless)(uint32_t width, uint32_t height);
  void (*destroySwapChain)();
  void (*setViewport)(uint32_t width, uint32_t height);
  void (*setDensityGL)(float x, float y);
  void (*updateFrame)(int64_t timeMs);
  bool (*beginFrame)();
  bool (*renderReadBack)(int64_t timeMs, uint8_t* destination, uint32_t width, uint32_t height,
                         creator3d::ReadBackDone done, void* user);
  // The entity under a view point (points, top-left origin), 0 for none.
  uint32_t (*raycastView)(float x, float y);
  // Moves on with every change to what a render draws (creator3d::frameChangeCount).
  uint64_t (*frameChangeCount)();
  // Lands the read-backs the engine has finished, without waiting for the others.
  void (*landFinishedWork)();
  // Whether the update would change something by time alone (creator3d::advancesWithTime).
  bool (*advancesWithTime)();
  // The next update measures no time (creator3d::restartFrameClock).
  void (*restartFrameClock)();

  // The process's 3D layer.
  static const View3DLayer& creator();
};

}  // namespace vantrel
