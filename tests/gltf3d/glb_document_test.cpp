// Preparing GLB bytes for the loader, on hostile input too (also run under the sanitizers):
// what is kept, what is dropped, and that nothing malformed is read past its end.
#include "glb/glb_buffers.h"
#include "glb_builder.h"
#include "glb_damage.h"
#include "glb/glb_document.h"
#include "glb_hostile.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glib.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <stdexcept>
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

std::vector<uint8_t> withDocument(const std::vector<uint8_t>& glb, const json& document) {
  return gltf_fixture::withJsonText(glb, document.dump());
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

TEST(GlbDocument, ImagesInViewsOfDataUriBuffersAreReadFromThem) {
  const std::vector<uint8_t> glb = gltf_fixture::build({.image = Image::Png});
  json document = documentOf(glb);
  const std::vector<uint8_t> png = gltf_fixture::png(0, 0, 255);
  gchar* text = g_base64_encode(png.data(), png.size());
  document["buffers"].push_back({{"byteLength", png.size()}, {"uri", std::string("data:;base64,") + text}});
  g_free(text);
  document["bufferViews"].push_back({{"buffer", 1}, {"byteLength", png.size()}});
  document["images"][0]["bufferView"] = document["bufferViews"].size() - 1;
  const std::optional<GlbDocument> prepared = prepareGlb(withDocument(glb, document));
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(prepared->droppedImages, 0u);
  // And a buffer 0 that is a data URI holds its own images (not the BIN chunk's bytes).
  document["buffers"] = {document["buffers"][1]};
  document["bufferViews"] = {document["bufferViews"].back()};
  document["bufferViews"][0]["buffer"] = 0;
  document["images"][0]["bufferView"] = 0;
  document.erase("accessors");
  document.erase("meshes");
  document["nodes"] = {json::object()};
  const std::optional<GlbDocument> first = prepareGlb(withDocument(glb, document));
  ASSERT_TRUE(first.has_value());
  EXPECT_EQ(first->droppedImages, 0u);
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
    testing::internal::CaptureStdout();
    EXPECT_FALSE(prepareGlb(std::span(glb).first(length)).has_value()) << length;
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "[GLB] model refused: not a GLB 2.0 file\n") << length;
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

TEST(GlbDocument, TextThatIsNotUtf8IsReadLenientlyAndPassedOnAsRead) {
  const std::vector<uint8_t> glb = gltf_fixture::build({.animations = {{"Walk", 1}}});
  std::string text = documentOf(glb).dump();
  text.replace(text.find("Walk"), 4, "W\xFF\xC3k");
  const std::vector<uint8_t> odd = gltf_fixture::withJsonText(glb, text);
  const std::optional<GlbDocument> prepared = prepareGlb(odd);
  ASSERT_TRUE(prepared.has_value());
  EXPECT_EQ(documentOf(prepared->bytes)["animations"][0]["name"], "W\uFFFD\uFFFDk");
}

// Text the loader would read otherwise than the checks goes written out again from what the
// checks read; any other text goes as it was written, whatever the writer's spacing and order.
TEST(GlbDocument, TheLoaderGetsTheTextAsWrittenUnlessItWouldReadItOtherwise) {
  const std::vector<uint8_t> glb = gltf_fixture::build({.animations = {{"Walk", 1}}});
  const std::string text = documentOf(glb).dump();
  const auto replaced = [&text](std::string_view from, std::string_view to) {
    std::string changed = text;
    changed.replace(changed.find(from), from.size(), to);
    return changed;
  };
  // A lie under the plain key, the honest count after it under an escaped spelling; the lie
  // first and the honest count after it under the same spelling; an escape in a string; a byte
  // order mark in front.
  const std::string rewritten[] = {replaced("\"count\":3,", "\"count\":4000000,\"\\u0063ount\":3,"),
                                   replaced("\"count\":3,", "\"count\":4000000,\"count\":3,"),
                                   replaced("\"Walk\"", "\"W\\u0061lk\""), "\xEF\xBB\xBF" + text};
  for (const std::string& odd : rewritten) {
    const std::optional<GlbDocument> prepared = prepareGlb(gltf_fixture::withJsonText(glb, odd), false);
    ASSERT_TRUE(prepared.has_value()) << odd;
    EXPECT_EQ(prepared->bytes, glb) << "written out again, it reads as the sound model: " << odd;
  }
  // Spaces and key order of other writers, "asset" first as exporters put it: as written.
  const nlohmann::ordered_json sorted = nlohmann::ordered_json::parse(text);
  nlohmann::ordered_json exporter;
  exporter["asset"] = sorted["asset"];
  for (const auto& [key, value] : sorted.items()) exporter[key] = value;
  const std::string asWritten[] = {text, documentOf(glb).dump(2), exporter.dump(2), exporter.dump(), "  " + text};
  for (const std::string& plain : asWritten) {
    const std::vector<uint8_t> given = gltf_fixture::withJsonText(glb, plain);
    const std::optional<GlbDocument> prepared = prepareGlb(given, false);
    ASSERT_TRUE(prepared.has_value()) << plain;
    EXPECT_TRUE(prepared->bytes.empty()) << plain;
    EXPECT_EQ(prepared->asGiven, given.size()) << plain;
    EXPECT_EQ(prepareGlb(given)->bytes, given) << "copied only when asked";
  }
}

TEST(GlbDocument, ImagesOfOneByteRangeAreDecodedOnceAndTheirPixelsBounded) {
  EXPECT_EQ(glbPixelLimit(0), 64u << 20);
  EXPECT_EQ(glbPixelLimit(1000), 32 * 1000 + (64u << 20));
  EXPECT_EQ(glbPixelLimit(uint64_t{1} << 40), 1024u << 20);
  // Sixteen names of one image in 70 KB: one decoded image for the loader.
  const std::vector<uint8_t> shared = gltf_fixture::oneImageNamedManyTimes(16, false);
  const std::optional<GlbDocument> once = prepareGlb(shared);
  ASSERT_TRUE(once.has_value());
  EXPECT_EQ(once->images.size(), 1u);
  EXPECT_EQ(once->droppedImages, 0u);
  EXPECT_EQ(documentOf(once->bytes)["images"].size(), 16u);
  // Two of their own: 128 MiB of pixels from a file of about 140 KB.
  const std::vector<uint8_t> two = gltf_fixture::oneImageNamedManyTimes(2, true);
  testing::internal::CaptureStdout();
  EXPECT_FALSE(prepareGlb(two).has_value());
  const std::string line = testing::internal::GetCapturedStdout();
  EXPECT_EQ(line, "[GLB] model refused: its images decode to more than " +
                      std::to_string(glbPixelLimit(two.size()) >> 20) + " MiB of pixels\n");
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
  // A model with an image, and the documents whose meshes and skins are changed for the loader.
  std::vector<std::pair<std::vector<uint8_t>, int>> bases = {
      {gltf_fixture::build({.nodes = 3, .animations = {{"Walk", 1}}, .image = Image::Png}), 2000}};
  for (const gltf_fixture::Damage& oddity : gltf_fixture::repairedOddities()) {
    bases.emplace_back(gltf_fixture::build(oddity.model), 300);
  }
  std::mt19937 random(1234);
  testing::internal::CaptureStdout();  // the refusals' lines
  for (const auto& [glb, rounds] : bases) {
    for (int round = 0; round < rounds; ++round) {
      std::vector<uint8_t> damaged = glb;
      const int hits = 1 + static_cast<int>(random() % 8);
      for (int i = 0; i < hits; ++i) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
      const std::optional<GlbDocument> prepared = prepareGlb(damaged);
      if (!prepared) continue;
      // What comes out is a GLB that needs nothing more changed.
      const std::optional<GlbDocument> again = prepareGlb(prepared->bytes);
      if (!again) {
        const std::string lines = testing::internal::GetCapturedStdout();
        FAIL() << round << " " << lines.substr(lines.rfind("[GLB]")) << "\n"
               << std::string(prepared->bytes.begin() + 20, prepared->bytes.begin() + 20 + readU32(&prepared->bytes[12]));
      }
      EXPECT_EQ(again->droppedImages, 0u) << round;
      EXPECT_EQ(again->bytes, prepared->bytes) << round;
    }
  }
  testing::internal::GetCapturedStdout();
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
    EXPECT_EQ(prepared->bytes, glb) << oddity.name << ": as it was written";
  }
}

// The bytes of a buffer view of a prepared GLB whose buffer 0 is its BIN chunk.
std::vector<uint8_t> viewBytes(const std::vector<uint8_t>& glb, const json& document, uint64_t view) {
  const json& description = document["bufferViews"][view];
  EXPECT_EQ(description["buffer"], 0);
  const uint32_t jsonLength = readU32(&glb[12]);
  const size_t bin = 20 + jsonLength + 8;
  const size_t from = bin + description.value("byteOffset", size_t{0});
  return {glb.begin() + static_cast<long>(from), glb.begin() + static_cast<long>(from + description["byteLength"].get<size_t>())};
}

// An accessor's values as numbers, read from its own buffer view (packed or with its stride).
std::vector<double> valuesOf(const std::vector<uint8_t>& glb, const json& document, uint64_t index) {
  const json& accessor = document["accessors"][index];
  EXPECT_FALSE(accessor.contains("sparse"));
  const std::vector<uint8_t> bytes = viewBytes(glb, document, accessor["bufferView"]);
  const int type = accessor["componentType"];
  const size_t size = type == 5121 ? 1 : type == 5123 ? 2 : 4;
  const std::string shape = accessor["type"];
  const size_t components = shape == "SCALAR" ? 1 : shape == "VEC2" ? 2 : shape == "VEC3" ? 3 : shape == "VEC4" ? 4 : 16;
  const size_t stride = document["bufferViews"][accessor["bufferView"].get<size_t>()].value("byteStride", size * components);
  std::vector<double> values;
  for (size_t i = 0; i < accessor["count"].get<size_t>(); ++i) {
    for (size_t c = 0; c < components; ++c) {
      const uint8_t* at = &bytes[accessor.value("byteOffset", size_t{0}) + i * stride + c * size];
      if (type == 5126) {
        float value = 0;
        std::memcpy(&value, at, 4);
        values.push_back(value);
      } else {
        uint32_t value = 0;
        std::memcpy(&value, at, size);
        values.push_back(value);
      }
    }
  }
  return values;
}

const gltf_fixture::Damage& oddity(const std::string& name) {
  static const std::vector<gltf_fixture::Damage> all = gltf_fixture::repairedOddities();
  for (const gltf_fixture::Damage& candidate : all) {
    if (candidate.name == name) return candidate;
  }
  throw std::runtime_error("no oddity " + name);
}

std::pair<std::vector<uint8_t>, json> prepared(const gltf_fixture::Model& model) {
  const std::optional<GlbDocument> done = prepareGlb(gltf_fixture::build(model));
  if (!done) return {};
  return {done->bytes, documentOf(done->bytes)};
}

TEST(GlbDocument, SoundDocumentsTheLoaderCannotTakeAreChangedOnceAndThenTaken) {
  for (const gltf_fixture::Damage& oddity : gltf_fixture::repairedOddities()) {
    const std::vector<uint8_t> glb = gltf_fixture::build(oddity.model);
    testing::internal::CaptureStdout();
    const std::optional<GlbDocument> first = prepareGlb(glb);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << oddity.name;
    ASSERT_TRUE(first.has_value()) << oddity.name;
    EXPECT_NE(first->bytes, glb) << oddity.name;
    const std::optional<GlbDocument> again = prepareGlb(first->bytes);
    ASSERT_TRUE(again.has_value()) << oddity.name;
    EXPECT_EQ(again->bytes, first->bytes) << oddity.name << ": nothing is left to change";
    EXPECT_EQ(readU32(&first->bytes[8]), first->bytes.size()) << oddity.name;
  }
}

TEST(GlbDocument, AccessorsThatMeshesAndSkinsReadWithoutAViewAreWrittenOutWithTheirSparseValues) {
  const auto [positionsGlb, positions] = prepared(oddity("positions given by sparse data without a view").model);
  ASSERT_FALSE(positions.is_null());
  EXPECT_EQ(valuesOf(positionsGlb, positions, 0), std::vector<double>({-0.5, -0.5, 0, 0.5, -0.5, 0, 0, 0.5, 0}));

  const auto [indicesGlb, indices] = prepared(oddity("indices given by sparse data without a view").model);
  ASSERT_FALSE(indices.is_null());
  EXPECT_EQ(valuesOf(indicesGlb, indices, indices["meshes"][0]["primitives"][0]["indices"]),
            std::vector<double>({0, 1, 2}));
  const auto [zerosGlb, zeros] = prepared(oddity("indices without a view (all zero)").model);
  ASSERT_FALSE(zeros.is_null());
  EXPECT_EQ(valuesOf(zerosGlb, zeros, zeros["meshes"][0]["primitives"][0]["indices"]), std::vector<double>({0, 0, 0}));

  const auto [skinnedGlb, skinned] = prepared(oddity("joints and weights without a view").model);
  ASSERT_FALSE(skinned.is_null());
  const json& attributes = skinned["meshes"][0]["primitives"][0]["attributes"];
  EXPECT_EQ(valuesOf(skinnedGlb, skinned, attributes["WEIGHTS_0"]),
            std::vector<double>({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}));
  EXPECT_EQ(valuesOf(skinnedGlb, skinned, attributes["JOINTS_0"]), std::vector<double>(12, 0));
  const auto [matricesGlb, matrices] = prepared(oddity("inverse bind matrices without a view").model);
  ASSERT_FALSE(matrices.is_null());
  EXPECT_EQ(valuesOf(matricesGlb, matrices, matrices["skins"][0]["inverseBindMatrices"]), std::vector<double>(32, 0));

  // Vertex data of three bytes a vertex is written four bytes apart, as the loader reads it; the
  // animation's values without a view are written out too.
  const auto [coloursGlb, colours] = prepared({.animations = {{"Walk", 1}}, .edit = [](json& d) {
    d["accessors"].push_back({{"componentType", 5121}, {"normalized", true}, {"count", 3}, {"type", "VEC3"}});
    d["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"] = d["accessors"].size() - 1;
    d["accessors"][3].erase("bufferView");
  }});
  ASSERT_FALSE(colours.is_null());
  const json& colour = colours["accessors"][colours["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"].get<size_t>()];
  EXPECT_EQ(colours["bufferViews"][colour["bufferView"].get<size_t>()]["byteStride"], 4);
  EXPECT_EQ(colours["bufferViews"][colour["bufferView"].get<size_t>()]["byteLength"], 12);
  EXPECT_EQ(colour["normalized"], true);
  EXPECT_EQ(valuesOf(coloursGlb, colours, colours["meshes"][0]["primitives"][0]["attributes"]["COLOR_0"]),
            std::vector<double>(9, 0));
  EXPECT_EQ(valuesOf(coloursGlb, colours, 3), std::vector<double>(6, 0));
}

TEST(GlbDocument, AnimationKeysWithoutAViewOfTheirOwnAreWrittenOutOrRefused) {
  for (const gltf_fixture::AnimationKeys& keys : gltf_fixture::animationKeysWithoutViews()) {
    const std::string& name = keys.damage.name;
    testing::internal::CaptureStdout();
    const std::optional<GlbDocument> done = prepareGlb(gltf_fixture::build(keys.damage.model));
    const std::string printed = testing::internal::GetCapturedStdout();
    if (!keys.damage.reason.empty()) {
      EXPECT_FALSE(done.has_value()) << name;
      EXPECT_EQ(printed, "[GLB] model refused: " + keys.damage.reason + "\n") << name;
      continue;
    }
    ASSERT_TRUE(done.has_value()) << name;
    EXPECT_EQ(printed, "") << name;
    const json document = documentOf(done->bytes);
    // Times 2, node 0's values 3, node 1's values 4: each has a view of its own now.
    EXPECT_EQ(valuesOf(done->bytes, document, 2), std::vector<double>({0, keys.duration})) << name;
    EXPECT_EQ(valuesOf(done->bytes, document, 3), std::vector<double>({0, 0, 0, keys.lastX, 0, 0})) << name;
    EXPECT_EQ(valuesOf(done->bytes, document, 4), std::vector<double>({0, 0, 0, 0, 1, 0})) << name;
    EXPECT_EQ(prepareGlb(done->bytes)->bytes, done->bytes) << name << ": nothing is left to change";
  }
}

TEST(GlbDocument, AddedDataIsLimitedByTheSizeOfTheGlb) {
  constexpr uint64_t kMiB = uint64_t{1} << 20;
  EXPECT_EQ(glbAddedLimit(0), kMiB);
  EXPECT_EQ(glbAddedLimit(420), 16 * 420 + kMiB);
  EXPECT_EQ(glbAddedLimit(15 * kMiB), 241 * kMiB);
  EXPECT_EQ(glbAddedLimit(16 * kMiB), 256 * kMiB);
  EXPECT_EQ(glbAddedLimit(UINT64_MAX), 256 * kMiB);

  // Positions and UVs of a million vertices implied by a small file, or taken from a file large
  // enough to hold data of that order; fans over the same indices.
  const auto million = [](json& d) {
    for (const int accessor : {0, 1}) {
      d["accessors"][accessor].erase("bufferView");
      d["accessors"][accessor]["count"] = uint64_t{1} << 20;
    }
  };
  std::vector<uint32_t> fan(16384);
  for (size_t i = 0; i < fan.size(); ++i) fan[i] = i % 3;
  const auto fans = [](json& d) {
    for (int copy = 1; copy < 40; ++copy) d["meshes"][0]["primitives"].push_back(d["meshes"][0]["primitives"][0]);
  };
  struct Case {
    const char* name;
    gltf_fixture::Model model;
    std::string refusal;  // none: prepared
  } cases[] = {
      {"20 MiB of vertices from a small file", {.edit = million}, "more than 1 MiB"},
      {"20 MiB of vertices from a file of 2 MB", {.extraTriangles = 30000, .edit = million}, ""},
      {"one fan over 16384 indices", {.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0}, .mode = 6, .indices = fan}, ""},
      {"40 fans over 16384 indices",
       {.positions = {0, 0, 0, 1, 0, 0, 0, 1, 0}, .mode = 6, .indices = fan, .edit = fans},
       "more than 2 MiB"},
  };
  for (const Case& c : cases) {
    testing::internal::CaptureStdout();
    const std::optional<GlbDocument> done = prepareGlb(gltf_fixture::build(c.model));
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(done.has_value(), c.refusal.empty()) << c.name;
    const std::string line = "[GLB] model refused: its accessors and primitives would need " + c.refusal + " written out\n";
    EXPECT_EQ(printed, c.refusal.empty() ? "" : line) << c.name;
  }
}

TEST(GlbDocument, AddedDataGoesIntoANewFirstBufferWhenBufferZeroIsADataUri) {
  // The walking model with its BIN data moved into a data URI (the BIN chunk unused), and UVs
  // without a view.
  const std::vector<uint8_t> glb = gltf_fixture::build({.nodes = 2, .animations = {{"Walk", 1}}});
  json document = documentOf(glb);
  const uint32_t jsonLength = readU32(&glb[12]);
  const std::vector<uint8_t> bin(glb.begin() + 20 + jsonLength + 8, glb.end());
  gchar* text = g_base64_encode(bin.data(), bin.size());
  document["buffers"][0]["uri"] = std::string("data:application/octet-stream;base64,") + text;
  g_free(text);
  document["accessors"][1].erase("bufferView");
  const std::optional<GlbDocument> done = prepareGlb(withDocument(glb, document));
  ASSERT_TRUE(done.has_value());
  const json out = documentOf(done->bytes);
  ASSERT_EQ(out["buffers"].size(), 2u);
  EXPECT_FALSE(out["buffers"][0].contains("uri"));
  EXPECT_EQ(out["buffers"][1]["uri"], document["buffers"][0]["uri"]);
  for (size_t view = 0; view < document["bufferViews"].size(); ++view) {
    EXPECT_EQ(out["bufferViews"][view]["buffer"], 1) << view;
  }
  EXPECT_EQ(valuesOf(done->bytes, out, 1), std::vector<double>(6, 0));
  EXPECT_EQ(prepareGlb(done->bytes)->bytes, done->bytes);
}

TEST(GlbDocument, StripsLoopsAndFansBecomeListsOfTheSameLinesAndTriangles) {
  struct Case {
    const char* name;
    int mode;
    std::vector<uint32_t> indices;  // none: 0 to 3
    int listMode;
    std::vector<double> list;
  } cases[] = {
      {"triangle strip", 5, {}, 4, {0, 1, 2, 1, 3, 2}},
      {"indexed triangle strip", 5, {3, 2, 1, 0}, 4, {3, 2, 1, 2, 0, 1}},
      {"triangle fan", 6, {}, 4, {1, 2, 0, 2, 3, 0}},
      {"indexed triangle fan", 6, {2, 0, 1, 3}, 4, {0, 1, 2, 1, 3, 2}},
      {"line strip", 3, {}, 1, {0, 1, 1, 2, 2, 3}},
      {"line loop", 2, {}, 1, {0, 1, 1, 2, 2, 3, 3, 0}},
      {"indexed line loop", 2, {1, 3}, 1, {1, 3, 3, 1}},
  };
  for (const Case& c : cases) {
    const auto [glb, document] =
        prepared({.positions = gltf_fixture::squareCorners(), .mode = c.mode, .indices = c.indices});
    ASSERT_FALSE(document.is_null()) << c.name;
    const json& primitive = document["meshes"][0]["primitives"][0];
    EXPECT_EQ(primitive["mode"], c.listMode) << c.name;
    const json& indices = document["accessors"][primitive["indices"].get<size_t>()];
    EXPECT_EQ(indices["componentType"], 5123) << c.name;
    EXPECT_EQ(valuesOf(glb, document, primitive["indices"]), c.list) << c.name;
  }
  // Too short to draw anything: the primitive goes, and its mesh keeps the triangle beside it.
  const auto [glb, shortStrip] = prepared(oddity("a triangle strip too short to draw beside a triangle").model);
  ASSERT_FALSE(shortStrip.is_null());
  ASSERT_EQ(shortStrip["meshes"][0]["primitives"].size(), 1u);
  EXPECT_FALSE(shortStrip["meshes"][0]["primitives"][0].contains("mode"));
  // Points and lines too few for a triangle of the engine's tangent job get their last index
  // again.
  const auto [pointGlb, point] = prepared({.positions = {0, 0, 0}, .mode = 0});
  ASSERT_FALSE(point.is_null());
  EXPECT_EQ(valuesOf(pointGlb, point, point["meshes"][0]["primitives"][0]["indices"]), std::vector<double>({0, 0, 0}));
  const auto [lineGlb, line] = prepared({.positions = {0, 0, 0, 1, 0, 0}, .mode = 2});
  ASSERT_FALSE(line.is_null());
  EXPECT_EQ(line["meshes"][0]["primitives"][0]["mode"], 1);
  EXPECT_EQ(valuesOf(lineGlb, line, line["meshes"][0]["primitives"][0]["indices"]), std::vector<double>({0, 1, 1, 0}));
  const auto [stripGlb, strip] = prepared({.positions = {0, 0, 0, 1, 0, 0}, .mode = 3});
  ASSERT_FALSE(strip.is_null());
  EXPECT_EQ(valuesOf(stripGlb, strip, strip["meshes"][0]["primitives"][0]["indices"]), std::vector<double>({0, 1, 1}));
  for (const int mode : {1, 2, 3, 4, 5, 6}) {
    testing::internal::CaptureStdout();
    EXPECT_FALSE(prepareGlb(gltf_fixture::build({.mode = mode, .indices = {0}})).has_value()) << mode;
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "[GLB] model refused: mesh 0 has no primitive with enough points to draw\n")
        << mode;
  }
  // Points, lines and triangles stay as they are.
  for (const int mode : {0, 1, 4}) {
    const std::vector<uint8_t> plain = gltf_fixture::build({.positions = gltf_fixture::squareCorners(), .mode = mode});
    EXPECT_EQ(prepareGlb(plain)->bytes, plain) << mode;
  }
}

TEST(GlbDocument, TextureReferencesToCoordinateSetsPastSevenAreDropped) {
  const std::vector<uint8_t> glb = gltf_fixture::build({.image = Image::Png});
  json document = documentOf(glb);
  json& material = document["materials"][0];
  material["pbrMetallicRoughness"]["baseColorTexture"]["texCoord"] = 7;
  material["normalTexture"] = {{"index", 0}, {"texCoord", 8}};
  material["occlusionTexture"] = {{"index", 0}, {"texCoord", -1}};
  material["emissiveTexture"] = {{"index", 0}, {"texCoord", 1.5}};
  material["extensions"]["KHR_materials_clearcoat"] = {{"clearcoatTexture", {{"index", 0}, {"texCoord", 264}}},
                                                       {"clearcoatNormalTexture", {{"index", 0}}}};
  const std::optional<GlbDocument> done = prepareGlb(withDocument(glb, document));
  ASSERT_TRUE(done.has_value());
  EXPECT_EQ(done->droppedTextureSets, 4u);
  const json whole = documentOf(done->bytes);
  const json& out = whole["materials"][0];
  EXPECT_EQ(out["pbrMetallicRoughness"]["baseColorTexture"]["texCoord"], 7);
  EXPECT_FALSE(out.contains("normalTexture"));
  EXPECT_FALSE(out.contains("occlusionTexture"));
  EXPECT_FALSE(out.contains("emissiveTexture"));
  EXPECT_FALSE(out["extensions"]["KHR_materials_clearcoat"].contains("clearcoatTexture"));
  EXPECT_TRUE(out["extensions"]["KHR_materials_clearcoat"].contains("clearcoatNormalTexture"));
}

TEST(GlbDocument, ADocumentWithoutScenesGetsOneOfItsRootNodes) {
  const auto scenesOf = [](const std::function<void(json&)>& edit) {
    const std::optional<GlbDocument> done = prepareGlb(gltf_fixture::build({.nodes = 3, .edit = edit}));
    return done ? documentOf(done->bytes) : json();
  };
  // Nodes 0 > 1 > 2 and a free node 3.
  const json chain = scenesOf([](json& d) {
    d.erase("scenes");
    d.erase("scene");
    d["nodes"].push_back({{"name", "free"}});
  });
  EXPECT_EQ(chain["scenes"], json::array({{{"nodes", {0, 3}}}}));
  EXPECT_EQ(chain["scene"], 0);
  const json empty = scenesOf([](json& d) {
    d["scenes"] = json::array();
    d.erase("nodes");
    d.erase("scene");
  });
  EXPECT_EQ(empty["scenes"], json::array({json::object()}));
  // A document with scenes keeps them, even without a default one.
  const json kept = scenesOf([](json& d) { d.erase("scene"); });
  EXPECT_EQ(kept["scenes"], json::array({{{"nodes", {0}}}}));
  EXPECT_FALSE(kept.contains("scene"));
}

TEST(GlbDocument, AttributesAndMorphTargetsTheLoaderCannotTakeGo) {
  const auto [glb, document] = prepared({.edit = [](json& d) {
    json& attributes = d["meshes"][0]["primitives"][0]["attributes"];
    attributes["_BATCH_ID"] = 1;
    attributes["TEXCOORD"] = 1;
    attributes["COLOR_x"] = 1;
    attributes["TEXCOORD_12"] = 1;
    attributes["COLOR_0"] = 1;
    // The engine has one attribute each for colours, joints and weights.
    attributes["COLOR_1"] = 1;
    attributes["JOINTS_1"] = 1;
    attributes["WEIGHTS_3"] = 1;
    // Morph targets keep positions, normals and tangents only.
    d["accessors"].push_back({{"componentType", 5126}, {"count", 3}, {"type", "VEC3"}});
    const size_t deltas = d["accessors"].size() - 1;
    d["meshes"][0]["primitives"][0]["targets"] = {{{"POSITION", deltas}, {"TEXCOORD_0", 1}, {"NORMAL", deltas}},
                                                  {{"COLOR_0", 1}}};
  }});
  ASSERT_FALSE(document.is_null());
  const json& primitive = document["meshes"][0]["primitives"][0];
  const json expected = {{"POSITION", 0}, {"TEXCOORD_0", 1}, {"TEXCOORD_12", 1}, {"COLOR_0", 1}};
  EXPECT_EQ(primitive["attributes"], expected);
  ASSERT_EQ(primitive["targets"].size(), 2u) << "the targets stay, as the weights name them by place";
  EXPECT_EQ(primitive["targets"][0], json({{"POSITION", 2}, {"NORMAL", 2}}));
  EXPECT_EQ(primitive["targets"][1], json::object());
}

// What a model takes from the engine, counted as gltfio 1.9 makes it (measured on the GL
// backend's handle pools): per primitive of a mesh an index buffer and its vertex buffers, one
// vertex buffer object and a drawn primitive per node naming the mesh; per material instance a
// sampler group and a uniform buffer; per node an entity, and two for the model's roots (its
// instance's and its asset's).
TEST(GlbEngineNeeds, AreCountedAsTheLoaderMakesThem) {
  const auto needsOf = [](const std::vector<uint8_t>& glb) {
    const std::optional<GlbDocument> prepared = prepareGlb(glb, false);
    EXPECT_TRUE(prepared.has_value());
    return prepared ? prepared->needs : GlbEngineNeeds{};
  };
  // Positions alone, unlit: the positions and the made-up data (3 small handles a primitive).
  const GlbEngineNeeds thousand = needsOf(gltf_fixture::manyPrimitives(1000));
  EXPECT_EQ(thousand.smallHandles, 3001u);
  EXPECT_EQ(thousand.largeHandles, 1000u);
  EXPECT_EQ(thousand.entities, 3u);
  EXPECT_GE(thousand.mediumHandles, 1001u);
  EXPECT_LT(thousand.commands, kEngineBounds.commands);
  // A chain of 40 nodes: an entity each.
  EXPECT_EQ(needsOf(gltf_fixture::nodeChain(40)).entities, 42u);
  // A scene naming a root a thousand times builds it a thousand times.
  const GlbEngineNeeds named = needsOf(gltf_fixture::build({.nodes = 3, .edit = [](json& d) {
    d["scenes"][0]["nodes"] = json::array();
    for (int i = 0; i < 1000; ++i) d["scenes"][0]["nodes"].push_back(0);
  }}));
  EXPECT_EQ(named.entities, 3002u);
  EXPECT_GE(named.mediumHandles, 2000u) << "a drawn primitive and a uniform buffer for each";
  EXPECT_EQ(named.smallHandles, needsOf(gltf_fixture::build({.nodes = 3})).smallHandles) << "one mesh, made once";
}

TEST(GlbEngineNeeds, PrimitivesPastTheEnginesVertexBuffersAreRefused) {
  json document = documentOf(gltf_fixture::build({}));
  json& attributes = document["meshes"][0]["primitives"][0]["attributes"];
  // Positions, one set of coordinates, the made-up data: 3 of 16; each colour set one more.
  for (int i = 0; i < 13; ++i) attributes["COLOR_" + std::to_string(i)] = 0;
  GlbEngineNeeds needs;
  EXPECT_EQ(glbEngineNeeds(document, needs), std::nullopt);
  attributes["COLOR_13"] = 0;
  EXPECT_EQ(glbEngineNeeds(document, needs), "mesh 0 has a primitive of 17 vertex buffers, and the engine takes 16");
}

// The animator's buffer object for each morph target, made once the model is accepted, and what
// a frame records for the bones of each skinned renderable.
TEST(GlbEngineNeeds, CountTheAnimatorsMorphBuffersAndTheFramesBones) {
  const auto needsOf = [](const std::vector<uint8_t>& glb) {
    const std::optional<GlbDocument> prepared = prepareGlb(glb, false);
    EXPECT_TRUE(prepared.has_value());
    return prepared ? prepared->needs : GlbEngineNeeds{};
  };
  // An index buffer, six vertex buffers (positions, the made-up data, four targets), 9,000 buffer
  // objects; and the material instance.
  EXPECT_EQ(needsOf(gltf_fixture::morphTargets(1, 9000)).smallHandles, 9008u);
  EXPECT_EQ(needsOf(gltf_fixture::morphTargets(100, 100)).smallHandles, 10701u);
  const GlbEngineNeeds skinned = needsOf(gltf_fixture::skinnedNodes(400, 256));
  EXPECT_EQ(skinned.mediumHandles, 1201u) << "a drawn primitive, a uniform buffer and bones per node";
  EXPECT_GE(skinned.frameBytes, 400u * 256 * 64) << "each node's 256 joints of bones";
  EXPECT_GT(skinned.frameBytes, kEngineBounds.frameBytes);
  EXPECT_LT(needsOf(gltf_fixture::skinOfJoints(256)).frameBytes, kEngineBounds.frameBytes / 16);
}

}  // namespace
}  // namespace creator3d
