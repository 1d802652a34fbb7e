// A model's images checked by their headers before the loader and decoded in the loader's own
// jobs: a PNG whose header reads but whose pixels do not decode still goes with its line, and
// the load made before that was known is not kept.
#include "glb_layer.h"

#include "engine_ledger.h"
#include "glb/glb_document.h"
#include "glb/glb_state.h"

#include <string>

namespace creator3d::test {
namespace {

using gltf_fixture::Image;
using GlbImageCheckLoad = GlbLayer;

TEST_F(GlbImageCheckLoad, ImagesDecodeOnceAndOnesThatDoNotAreDroppedWithTheirLine) {
  const std::string dropped = "[GLB] 1 image not PNG or JPEG dropped: the model draws with its material factors\n";
  struct Case {
    Image image;
    size_t handedOver;
    std::string printed;
  } cases[] = {{Image::Png, 1, ""}, {Image::Jpeg, 1, ""}, {Image::BrokenPng, 0, dropped}, {Image::Ktx2, 0, dropped}};
  GlbState& glb = glbState();
  for (const Case& c : cases) {
    const std::vector<uint8_t> model = gltf_fixture::build({.nodes = 2, .image = c.image});
    const std::optional<GlbDocument> decoded = prepareGlb(model);
    ASSERT_TRUE(decoded.has_value());
    const EngineCost heldBefore = ledgerHeld();
    const size_t assets = glb.glbAssetsVec.size(), living = glb.glbLiving.size(), instances = glb.glbInstances.size();
    const GlbLoaderDecodes before = glbLoaderDecodes();
    testing::internal::CaptureStdout();
    const EntityId root = loadGlb(model.data(), static_cast<int32_t>(model.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << static_cast<int>(c.image);
    ASSERT_NE(root, 0u) << static_cast<int>(c.image);
    const GlbLoaderDecodes after = glbLoaderDecodes();
    EXPECT_EQ(after.handedOver - before.handedOver, c.handedOver) << static_cast<int>(c.image);
    EXPECT_EQ(after.decodedByLoader, before.decodedByLoader) << static_cast<int>(c.image);
    // One asset kept, holding what the model needs with its images decoded beforehand.
    EXPECT_EQ(glb.glbAssetsVec.size(), assets + 1) << static_cast<int>(c.image);
    EXPECT_EQ(glb.glbLiving.size(), living + 1) << static_cast<int>(c.image);
    EXPECT_EQ(glb.glbInstances.size(), instances + 1) << static_cast<int>(c.image);
    const EngineCost held = ledgerHeld();
    EXPECT_EQ(held.largeHandles - heldBefore.largeHandles, decoded->needs.largeHandles) << static_cast<int>(c.image);
    EXPECT_EQ(held.frameBytes - heldBefore.frameBytes, decoded->needs.frameBytes) << static_cast<int>(c.image);
    EXPECT_EQ(held.entities - heldBefore.entities, decoded->needs.entities) << static_cast<int>(c.image);
    addEntityToScene(scene, root);
    EXPECT_EQ(getChildCount(root), 1u) << static_cast<int>(c.image);
    EXPECT_NE(cloneEntity(root), 0u) << static_cast<int>(c.image);
  }
}

}  // namespace
}  // namespace creator3d::test
