#pragma once
// A no-op-backend layer with glTF support and an open scene, for the glTF tests.

#include "glb_builder.h"
#include "layer_fixture.h"

namespace creator3d::test {

class GlbLayer : public NoopLayer {
 protected:
  void SetUp() override;
  void TearDown() override;

  EntityId load(const gltf_fixture::Model& model);
  // Node 0's x: the time its animation shows.
  float poseX(EntityId root);

  SceneId scene = 0;
};

}  // namespace creator3d::test
