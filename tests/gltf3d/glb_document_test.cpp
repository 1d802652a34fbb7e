// Preparing GLB bytes for the loader, on hostile input too (also run under the sanitizers):
// what is kept, what is dropped, and that nothing malformed is read past its end.
#include "glb_builder.h"
#include "glb_damage.h"
#include "glb_document.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>
#include <random>
#include <string_view>

namespace creator3d {
namespace {

using gltf_fixture::Image;
using nlohmann::json;

uint32_t readU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}

json documentOf(const std::vector<uint8_t>& glb) {
  const uint32_t length = readU32(&glb[12]);
  return json::parse(glb.begin() + 20, glb.begin() + 20 + length);
}

// The GLB with its JSON chunk replaced (the BIN chunk kept).
std::vector<uint8_t> withText(const std::vector<uint8_t>& glb, std::string text) {
  while (text.size() % 4 != 0) text.push_back(' ');
  const uint32_t oldLength = readU32(&glb[12]);
  std::vector<uint8_t> out(glb.begin(), glb.begin() + 12);
  auto put = [&out](uint32_t v) {
    for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
  };
  put(static_cast<uint32_t>(text.size()));
  put(0x4E4F534A);
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), glb.begin() + 20 + oldLength, glb.end());
  const auto total = static_cast<uint32_t>(out.size());
  std::memcpy(&out[8], &total, 4);
  return out;
}

std::vector<uint8_t> withDocument(const std::vector<uint8_t>& glb, const json& document) {
  return withText(glb, document.dump());
}

TEST(GlbDocument, KeepsDecodablePngsAndDropsTheRestWithTheirTextures) {
  const std::vector<uint8_t> ktx2 = gltf_fixture::build({.image = Image::Ktx2});
  const std::optional<GlbDocument> prepared = prepareGlb(ktx2);
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(prepared->droppedImages, 1u);
  const json document = documentOf(prepared->bytes);
  EXPECT_TRUE(document["images"].empty());
  EXPECT_TRUE(document["textures"].empty());
  EXPECT_FALSE(document["materials"][0]["pbrMetallicRoughness"].contains("baseColorTexture"));
  EXPECT_EQ(document["materials"][0]["pbrMetallicRoughness"]["baseColorFactor"][0], 1);
  EXPECT_FALSE(document.contains("extensionsRequired") && !document["extensionsRequired"].empty());
  for (const json& name : document["extensionsUsed"]) EXPECT_NE(name, "KHR_texture_basisu");
  // The BIN chunk follows unchanged.
  const uint32_t jsonLength = readU32(&prepared->bytes[12]);
  const uint32_t binLength = readU32(&prepared->bytes[20 + jsonLength]);
  EXPECT_EQ(binLength, readU32(&ktx2[20 + readU32(&ktx2[12])]));
  EXPECT_EQ(readU32(&prepared->bytes[8]), prepared->bytes.size());
}

TEST(GlbDocument, RenumbersTheTexturesAndReferencesThatStay) {
  std::vector<uint8_t> glb = gltf_fixture::build({.image = Image::Png});
  json document = documentOf(glb);
  // Image 0 a KTX2 file named by URI, image 1 the PNG; texture 0 uses the KTX2 through the
  // extension with the PNG as its fallback, texture 1 only the KTX2.
  document["images"] = {{{"uri", "data:image/ktx2;base64,q0tUWCAyMLsNChoK"}}, document["images"][0]};
  document["textures"] = {{{"source", 1}, {"extensions", {{"KHR_texture_basisu", {{"source", 0}}}}}},
                          {{"extensions", {{"KHR_texture_basisu", {{"source", 0}}}}}}};
  json& material = document["materials"][0];
  material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
  material["normalTexture"] = {{"index", 1}, {"scale", 1}};
  material["extensions"]["KHR_materials_clearcoat"] = {{"clearcoatTexture", {{"index", 0}}},
                                                       {"clearcoatRoughnessTexture", {{"index", 1}}}};
  const std::optional<GlbDocument> prepared = prepareGlb(withDocument(glb, document));
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(prepared->droppedImages, 1u);
  const json out = documentOf(prepared->bytes);
  ASSERT_EQ(out["images"].size(), 1u);
  ASSERT_EQ(out["textures"].size(), 1u);
  EXPECT_EQ(out["textures"][0], json({{"source", 0}, {"extensions", json::object()}}));
  const json& kept = out["materials"][0];
  EXPECT_EQ(kept["pbrMetallicRoughness"]["baseColorTexture"]["index"], 0);
  EXPECT_FALSE(kept.contains("normalTexture"));
  EXPECT_EQ(kept["extensions"]["KHR_materials_clearcoat"]["clearcoatTexture"]["index"], 0);
  EXPECT_FALSE(kept["extensions"]["KHR_materials_clearcoat"].contains("clearcoatRoughnessTexture"));
}

TEST(GlbDocument, RefusesMalformedContainersAndOutsideBuffers) {
  const std::vector<uint8_t> glb = gltf_fixture::build({.image = Image::Png});
  EXPECT_TRUE(prepareGlb(glb).has_value());
  EXPECT_FALSE(prepareGlb(gltf_fixture::build({.externalBuffer = true})).has_value());
  // Every cut of the bytes, and a header claiming more than there is.
  for (size_t length = 0; length < glb.size(); ++length) {
    EXPECT_FALSE(prepareGlb(std::span(glb).first(length)).has_value()) << length;
  }
  std::vector<uint8_t> bad = glb;
  bad[4] = 1;  // version 1
  EXPECT_FALSE(prepareGlb(bad).has_value());
  bad = glb;
  std::memset(&bad[12], 0xFF, 4);  // a JSON chunk longer than the file
  EXPECT_FALSE(prepareGlb(bad).has_value());
  // A document that is JSON but not an object.
  EXPECT_FALSE(prepareGlb(withDocument(glb, json::array())).has_value());
  json document = documentOf(glb);
  document["buffers"] = "not a list";
  EXPECT_FALSE(prepareGlb(withDocument(glb, document)).has_value());
}

TEST(GlbDocument, TextThatIsNotUtf8IsReadLenientlyAndPassedOnAsItIs) {
  const std::vector<uint8_t> glb = gltf_fixture::build({.animations = {{"Walk", 1}}});
  std::string text = documentOf(glb).dump();
  text.replace(text.find("Walk"), 4, "W\xFF\xC3k");
  const std::vector<uint8_t> odd = withText(glb, text);
  const std::optional<GlbDocument> prepared = prepareGlb(odd);
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(prepared->bytes, odd);
}

TEST(GlbDocument, ImageAndTextureIndicesOutOfRangeAreDroppedNotFollowed) {
  const std::vector<uint8_t> glb = gltf_fixture::build({.image = Image::Png});
  const json base = documentOf(glb);
  const json views[] = {json(-1), json(1e30), json(1.5), json("0"), json(99999), json(nullptr)};
  for (const json& view : views) {
    json document = base;
    document["images"][0]["bufferView"] = view;
    const std::optional<GlbDocument> prepared = prepareGlb(withDocument(glb, document));
    ASSERT_TRUE(prepared.has_value()) << view;
    EXPECT_EQ(prepared->droppedImages, 1u) << view;
  }
  // A source index past the images, a reference past the textures. (An image view reaching past
  // the BIN chunk refuses the whole model, like any view that does.)
  json document = base;
  document["textures"].push_back({{"source", 7}});
  document["materials"][0]["emissiveTexture"] = {{"index", 40}};
  const std::optional<GlbDocument> prepared = prepareGlb(withDocument(glb, document));
  ASSERT_TRUE(prepared.has_value());
  const json out = documentOf(prepared->bytes);
  ASSERT_EQ(out["textures"].size(), 1u) << "the texture with its image stays, the other goes";
  EXPECT_EQ(out["textures"][0]["source"], 0);
  EXPECT_FALSE(out["materials"][0].contains("emissiveTexture"));
}

TEST(GlbDocument, RandomDamageIsRefusedOrPreparedWithoutReadingPastTheEnd) {
  const std::vector<uint8_t> glb = gltf_fixture::build({.nodes = 3, .animations = {{"Walk", 1}}, .image = Image::Png});
  std::mt19937 random(1234);
  for (int round = 0; round < 2000; ++round) {
    std::vector<uint8_t> damaged = glb;
    const int hits = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < hits; ++i) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
    const std::optional<GlbDocument> prepared = prepareGlb(damaged);
    if (!prepared) continue;
    // What comes out is a GLB that needs nothing more dropped.
    const std::optional<GlbDocument> again = prepareGlb(prepared->bytes);
    ASSERT_TRUE(again.has_value()) << round;
    EXPECT_EQ(again->droppedImages, 0u) << round;
  }
}

TEST(GlbDocument, DocumentsNamingRangesPastTheirDataAreRefused) {
  for (const gltf_fixture::Damage& damage : gltf_fixture::refusedDamage()) {
    testing::internal::CaptureStdout();
    const std::optional<GlbDocument> prepared = prepareGlb(gltf_fixture::build(damage.model));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_FALSE(prepared.has_value()) << damage.name;
    EXPECT_EQ(printed, "[GLB] model refused: " + damage.reason + "\n") << damage.name;
  }
  for (const gltf_fixture::Damage& oddity : gltf_fixture::soundOddities()) {
    const std::vector<uint8_t> glb = gltf_fixture::build(oddity.model);
    const std::optional<GlbDocument> prepared = prepareGlb(glb);
    ASSERT_TRUE(prepared.has_value()) << oddity.name;
    EXPECT_EQ(prepared->bytes, glb) << oddity.name;
  }
}

TEST(GlbDocument, NestingIsCountedOutsideStringsOnly) {
  const auto within = [](std::string_view text, size_t limit) {
    return nestingWithin({reinterpret_cast<const uint8_t*>(text.data()), text.size()}, limit);
  };
  EXPECT_TRUE(within(R"({"a":[[1]]})", 3));
  EXPECT_FALSE(within(R"({"a":[[1]]})", 2));
  EXPECT_FALSE(within(R"([{}, [[{}]]])", 3));
  EXPECT_TRUE(within(R"({"[[[[": "{{{{"})", 1));
  EXPECT_TRUE(within(R"({"a\"[[[[": 1})", 1)) << "an escaped quote does not end the string";
  EXPECT_TRUE(within(R"({"a\\": [1]})", 2)) << "an escaped backslash does not escape the quote";
  EXPECT_FALSE(within(R"({"a\\": [[1]]})", 2));
  EXPECT_TRUE(within("]]]]{", 1)) << "closing more than was opened counts from zero";
  EXPECT_TRUE(within("\"\\", 0)) << "a text ending inside an escape";
}

}  // namespace
}  // namespace creator3d
