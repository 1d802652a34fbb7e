// Builds the 3D engine the way the application does, then keeps using the layer: without a
// display the layer must say so and the process must carry on.
#include "creator3d.h"

#include <cstdio>

int main() {
  creator3d::init();
  const creator3d::SceneId scene = creator3d::createScene();
  creator3d::openScene(scene);
  creator3d::setViewport(64, 64);
  creator3d::updateFrame(16);
  const bool began = creator3d::beginFrame();
  std::printf("engine=%d scene=%u began=%d\nstill running\n", creator3d::hasEngine() ? 1 : 0, scene, began ? 1 : 0);
  return 0;
}
