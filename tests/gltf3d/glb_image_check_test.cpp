// A model's images checked by their headers before the loader and decoded in the loader's own
// jobs: a PNG whose header reads but whose pixels do not decode still goes with its line, and
// the load made before that was known is not kept; an image the loader reads otherwise than the
// check never reaches the loader's decoder. Clones, made from the model's bytes again, hand their
// images over as their model did.
#include "glb_layer.h"

#include "engine_ledger.h"
#include "glb/glb_document.h"
#include "glb/glb_state.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <memory>
#include <string>
#include <vector>

namespace creator3d::test {
namespace {

using gltf_fixture::Image;
using GlbImageCheckLoad = GlbLayer;

// A KTX2 image beside the model's own: the check drops it, and the model is written out again.
void ktx2Beside(nlohmann::json& doc) { doc["images"].push_back({{"uri", "data:image/ktx2;base64,q0tUWCAyMLsNChoK"}}); }

// Models loaded from bytes the caller keeps (copied) or shares, as they were written or written
// out again, and their clones.
TEST_F(GlbImageCheckLoad, ImagesDecodeOnceAndOnesThatDoNotAreDroppedWithTheirLine) {
  const std::string dropped = "[GLB] 1 image not PNG or JPEG dropped: the model draws with its material factors\n";
  struct Case {
    Image image;
    bool rewritten;
    size_t handedOver;
    std::string printed;
  } cases[] = {{Image::Png, false, 1, ""},
               {Image::Jpeg, false, 1, ""},
               {Image::Png, true, 1, dropped},
               {Image::BrokenPng, false, 0, dropped},
               {Image::Ktx2, false, 0, dropped}};
  GlbState& glb = glbState();
  for (const bool shared : {false, true}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(shared ? "shared" : "kept by the caller") + (c.rewritten ? ", written out again" : ""));
      const std::vector<uint8_t> model =
          gltf_fixture::build({.nodes = 2, .image = c.image, .edit = c.rewritten ? ktx2Beside : nullptr});
      const std::optional<GlbDocument> decoded = prepareGlb(model);
      ASSERT_TRUE(decoded.has_value());
      const EngineCost heldBefore = ledgerHeld();
      const size_t assets = glb.glbAssetsVec.size(), living = glb.glbLiving.size(), instances = glb.glbInstances.size();
      const GlbLoaderDecodes before = glbLoaderDecodes();
      testing::internal::CaptureStdout();
      const EntityId root = shared ? loadGlbShared(std::make_shared<const std::vector<uint8_t>>(model))
                                   : loadGlb(model.data(), static_cast<int32_t>(model.size()));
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
      // A clone decodes its images once more, handed over as its model's were, without the lines.
      testing::internal::CaptureStdout();
      EXPECT_NE(cloneEntity(root), 0u) << static_cast<int>(c.image);
      EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << static_cast<int>(c.image);
      const GlbLoaderDecodes cloned = glbLoaderDecodes();
      EXPECT_EQ(cloned.handedOver - after.handedOver, c.handedOver) << static_cast<int>(c.image);
      EXPECT_EQ(cloned.decodedByLoader, before.decodedByLoader) << static_cast<int>(c.image);
    }
  }
}

// A one-pixel PNG lying under the weights of a skin: gltfio normalises skin weights in its own
// copy of the model before it reads the images, and the weights here are the PNG's height, its
// bit depth and colour type, its interlace byte and CRC, and the first bytes of the next chunk's
// length. The CRC (which neither decoder checks) makes them sum to just below one, so that only
// the height's bytes change: the loader reads 1 x 458753 where the check read 1 x 1. With
// `withKtx2`, a KTX2 image the check drops sends the model to the check that decodes first.
std::vector<uint8_t> pngUnderSkinWeights(bool withKtx2) {
  size_t pngAt = 0;
  std::vector<uint8_t> model = gltf_fixture::build(
      {.image = Image::Png, .imageSide = 1, .edit = [&pngAt, withKtx2](nlohmann::json& doc) {
         const size_t view = doc["images"][0]["bufferView"].get<size_t>();
         pngAt = doc["bufferViews"][view]["byteOffset"].get<size_t>();
         // From the height (byte 20) to the next chunk's length: three vertices' weights.
         doc["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", pngAt + 20}, {"byteLength", 48}});
         doc["accessors"].push_back(
             {{"bufferView", doc["bufferViews"].size() - 1}, {"componentType", 5126}, {"count", 3}, {"type", "VEC4"}});
         doc["meshes"][0]["primitives"][0]["attributes"]["WEIGHTS_0"] = doc["accessors"].size() - 1;
         doc["skins"] = {{{"joints", {0}}}};
         doc["nodes"][0]["skin"] = 0;
         if (withKtx2) ktx2Beside(doc);
       }});
  uint32_t jsonLength = 0;
  std::memcpy(&jsonLength, &model[12], 4);
  const size_t crc = 20 + jsonLength + 8 + pngAt + 29;
  const uint8_t weightsSum[4] = {0xF2, 0x7F, 0x3F, 0x5A};
  std::memcpy(&model[crc], weightsSum, 4);
  return model;
}

// Models loaded from bytes the caller keeps (copied) or shares, and their clones, made from the
// same bytes.
TEST_F(GlbImageCheckLoad, AnImageTheLoaderReadsOtherwiseIsDroppedWithItsLineOnEveryPath) {
  const std::string dropped = "[GLB] 1 image not PNG or JPEG dropped: the model draws with its material factors\n";
  struct Case {
    const char* path;
    bool ktx2Beside;
    bool shared;
    std::string printed;
  } cases[] = {{"checked by its header", false, false, dropped},
               {"decoded first", true, false, dropped + dropped},
               {"shared, checked by its header", false, true, dropped},
               {"shared, decoded first", true, true, dropped + dropped}};
  for (const Case& c : cases) {
    const std::vector<uint8_t> model = pngUnderSkinWeights(c.ktx2Beside);
    const GlbLoaderDecodes before = glbLoaderDecodes();
    testing::internal::CaptureStdout();
    const EntityId root = c.shared ? loadGlbShared(std::make_shared<const std::vector<uint8_t>>(model))
                                   : loadGlb(model.data(), static_cast<int32_t>(model.size()));
    EXPECT_EQ(testing::internal::GetCapturedStdout(), c.printed) << c.path;
    ASSERT_NE(root, 0u) << c.path << ": kept without the image";
    testing::internal::CaptureStdout();
    EXPECT_NE(cloneEntity(root), 0u) << c.path << ": a clone kept without the image";
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << c.path << ": a clone repeats no line";
    const GlbLoaderDecodes after = glbLoaderDecodes();
    EXPECT_EQ(after.decodedByLoader, before.decodedByLoader) << c.path << ": the loader's decoder never saw it";
    EXPECT_EQ(after.handedOver, before.handedOver) << c.path << ": no pixels for it";
  }
}

}  // namespace
}  // namespace creator3d::test
