/*
 * Hands out the process's one View3DLayer, a function-local static built on the first call, whose
 * slots take the creator3d functions in the struct's declaration order.
 */
#include "viewer/view_3d_layer.h"

namespace vantrel {

const View3DLayer& View3DLayer::creator() {
  static const View3DLayer layer{
      creator3d::hasEngine,   creator3d::hasSwapChain, creator3d::createSwapChainHeadless,
      creator3d::destroySwapChain, creator3d::setViewport, creator3d::setDensityGL,
      creator3d::updateFrame, creator3d::beginFrame,   creator3d::renderReadBack,
      creator3d::raycastView, creator3d::frameChangeCount, creator3d::landFinishedWork,
      creator3d::advancesWithTime, creator3d::restartFrameClock,
  };
  return layer;
}

}  // namespace vantrel
