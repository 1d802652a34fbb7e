#include "glb_layer.h"

namespace creator3d::test {

void GlbLayer::SetUp() {
  NoopLayer::SetUp();
  initGlbSupport(nullptr, 0);
  ASSERT_TRUE(hasGlbSupport());
  setAnimationCompleteFunc(nullptr);
  scene = createScene();
  openScene(scene);
}

void GlbLayer::TearDown() {
  setAnimationCompleteFunc(nullptr);
  NoopLayer::TearDown();
}

EntityId GlbLayer::load(const gltf_fixture::Model& model) {
  const std::vector<uint8_t> bytes = gltf_fixture::build(model);
  return loadGlb(bytes.data(), static_cast<int32_t>(bytes.size()));
}

float GlbLayer::poseX(EntityId root) {
  float position[3] = {-99, -99, -99};
  getWorldPosition(getChild(root, 0), position);
  return position[0];
}

}  // namespace creator3d::test
