// Materials, instances, parameters and textures of the 3D layer on the no-op backend.
#include "layer_fixture.h"
#include "material_package.h"
#include "material_tables.h"
#include "package_changes.h"
#include "parameter_spy.h"

#include <gmock/gmock.h>

#include <filament/Engine.h>
#include <filament/Material.h>
#include <filament/MaterialInstance.h>
#include <filament/Texture.h>

#include <cstring>
#include <functional>

namespace creator3d::test {
namespace {

using testing::ElementsAre;
using testing::IsEmpty;
using testing::internal::CaptureStdout;
using testing::internal::GetCapturedStdout;
using WrapMode = filament::TextureSampler::WrapMode;

// One chunk of a package as chunksOf cuts it: the chunk's tag and all its bytes, the 12-byte
// header included, so joining the chunks rebuilds the package exactly.
struct Chunk {
  std::string tag;  // the type's eight bytes as stored
  std::vector<uint8_t> bytes;
};

// Walks the package as chunks of an 8-byte tag, a 4-byte size copied as stored, and that many data
// bytes. For example, a chunk of size 4 at offset 0 spans bytes 0 to 15, and the next chunk starts
// at 16. The walk stops when fewer than 12 bytes remain.
std::vector<Chunk> chunksOf(const std::vector<uint8_t>& package) {
  std::vector<Chunk> chunks;
  size_t at = 0;
  while (at + 12 <= package.size()) {
    uint32_t size = 0;
    std::memcpy(&size, &package[at + 8], 4);
    chunks.push_back({std::string(package.begin() + at, package.begin() + at + 8),
                      std::vector<uint8_t>(package.begin() + at, package.begin() + at + 12 + size)});
    at += 12 + size;
  }
  return chunks;
}

// Joining every chunk that chunksOf found must give back the package; the test asserts this before
// it removes any chunk.
std::vector<uint8_t> joined(const std::vector<Chunk>& chunks) {
  std::vector<uint8_t> out;
  for (const Chunk& chunk : chunks) out.insert(out.end(), chunk.bytes.begin(), chunk.bytes.end());
  return out;
}

// The stored type tag of a chunk named like "MAT_VERS" (little-endian, so reversed).
std::string tag(std::string name) { return {name.rbegin(), name.rend()}; }

class Materials : public NoopLayer {
 protected:
  // Finds a binding by the instance's Filament pointer and the sampler name; returns nullopt when
  // that name was never bound on that instance.
  std::optional<SamplerBinding> binding(MaterialInstanceId id, const std::string& name) {
    auto& bindings = materialTables().bindings;
    auto found = bindings.find({layer().materialInstances[id], name});
    if (found == bindings.end()) return std::nullopt;
    return found->second;
  }
  // Builds a material from the named resource package and then an instance of it. If the package
  // is refused, the test fails, but an instance of material 0 is still requested.
  MaterialInstanceId instanceOf(const std::string& name) {
    const std::vector<uint8_t> package = readResource(name + ".filamat");
    const auto material = tryCreateMaterial(package.data(), package.size());
    EXPECT_TRUE(material.has_value()) << name;
    return createMaterialInstance(material.value_or(0));
  }
};

TEST_F(Materials, PackagesAreCheckedBeforeFilamentReadsThem) {
  const std::vector<uint8_t> good = readResource("test_unlit.filamat");
  const std::vector<Chunk> chunks = chunksOf(good);
  ASSERT_EQ(joined(chunks), good);
  // Drops every chunk that carries the named tag and expects at least one chunk to be dropped, so
  // a wrong tag cannot pass unnoticed.
  const auto without = [&](const std::string& name) {
    std::vector<Chunk> kept;
    for (const Chunk& chunk : chunks) {
      if (chunk.tag != tag(name)) kept.push_back(chunk);
    }
    EXPECT_LT(kept.size(), chunks.size()) << name;
    return joined(kept);
  };
  std::vector<uint8_t> version75 = good;
  ASSERT_EQ(chunks[0].tag, tag("MAT_VERS"));
  // Byte 12 is the first data byte after the version chunk's 12-byte header, as the assert above
  // confirms; 75 is a version the check refuses.
  version75[12] = 75;
  std::vector<uint8_t> twice = good;
  // Appends a copy of the second chunk, so its tag appears twice.
  twice.insert(twice.end(), chunks[1].bytes.begin(), chunks[1].bytes.end());
  std::vector<uint8_t> longer = good;
  longer.push_back(0);
  const std::string junk = "this is not a material package, only text";

  const std::vector<std::pair<std::string, std::vector<uint8_t>>> refused = {
      {"nothing", {}},
      {"junk", std::vector<uint8_t>(junk.begin(), junk.end())},
      {"a header cut off", std::vector<uint8_t>(good.begin(), good.begin() + 7)},
      {"cut in the middle", std::vector<uint8_t>(good.begin(), good.begin() + good.size() / 2)},
      {"one byte short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"one byte too many", longer},
      {"material version 75", version75},
      {"a chunk twice", twice},
      {"no version", without("MAT_VERS")},
      {"no name", without("MAT_NAME")},
      {"no uniform block", without("MAT_UIB ")},
      {"no sampler block", without("MAT_SIB ")},
      {"no subpass block", without("MAT_SUB ")},
      {"no shader models", without("MAT_SMDL")},
      {"no shaders", without("MAT_GLSL")},
      {"no dictionary", without("DIC_TEXT")},
  };
  // Each refused package must print exactly one refusal line.
  for (const auto& [what, bytes] : refused) {
    CaptureStdout();
    EXPECT_FALSE(tryCreateMaterial(bytes.data(), bytes.size()).has_value()) << what;
    const std::string printed = GetCapturedStdout();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << what << ": " << printed;
    EXPECT_NE(printed.find("[creator-gl] createMaterial: refused package"), std::string::npos) << printed;
    // Because 0 is also the id of a first material, only the materialCount check below can tell a
    // refusal from a success.
    EXPECT_EQ(createMaterial(bytes.data(), bytes.size()), 0u) << what;
  }
  EXPECT_EQ(materialCount(), 0u) << "a refused package uses no id";
  // The first accepted package takes id 0, which shows the refused ones took none; the same bytes
  // given twice make two materials at this layer.
  EXPECT_EQ(tryCreateMaterial(good.data(), good.size()), std::optional<MaterialId>(0));
  EXPECT_EQ(tryCreateMaterial(good.data(), good.size()), std::optional<MaterialId>(1));
}

TEST_F(Materials, PackagesWithBytesChangedInsideAChunkAreRefused) {
  const std::vector<uint8_t> good = readResource("test_params.filamat");
  for (const vantrel::testing::PackageChange& change : vantrel::testing::paramsPackageChanges()) {
    // Each change keeps the package's size but alters bytes inside a chunk, so only the contents
    // check can catch it.
    const std::vector<uint8_t> bytes = vantrel::testing::changed(good, change);
    ASSERT_EQ(bytes.size(), good.size()) << change.what;
    ASSERT_NE(bytes, good) << change.what;
    CaptureStdout();
    EXPECT_FALSE(tryCreateMaterial(bytes.data(), bytes.size()).has_value()) << change.what;
    const std::string printed = GetCapturedStdout();
    EXPECT_EQ(std::count(printed.begin(), printed.end(), '\n'), 1) << change.what << ": " << printed;
    // The line must begin with the refusal prefix and name the change's reason.
    EXPECT_EQ(printed.rfind("[creator-gl] createMaterial: refused package (", 0), 0u) << change.what << ": " << printed;
    EXPECT_NE(printed.find(change.reason), std::string::npos) << change.what << ": " << printed;
  }
  EXPECT_EQ(materialCount(), 0u);
  const auto intact = tryCreateMaterial(good.data(), good.size());
  ASSERT_EQ(intact, std::optional<MaterialId>(0)) << "the unchanged package is still accepted";
  EXPECT_NE(instanceAt(createMaterialInstance(*intact)), nullptr) << "and makes instances";
}

TEST_F(Materials, InstancesComeWithWhiteSamplersAndNumberedIds) {
  // Answers 0 both for a missing material and for a first instance; materialInstanceCount tells
  // the two cases apart.
  EXPECT_EQ(createMaterialInstance(0), 0u) << "no material yet";
  EXPECT_EQ(materialInstanceCount(), 0u);
  const MaterialInstanceId first = instanceOf("test_textured");
  // Material 0 again, which gives the second instance id 1.
  const MaterialInstanceId second = createMaterialInstance(0);
  EXPECT_EQ(first, 0u);
  EXPECT_EQ(second, 1u);
  EXPECT_NE(layer().materialInstances[0], layer().materialInstances[1]);
  // A new instance binds its 2D samplers to the placeholder, with nearest filtering and clamped
  // edges.
  const auto placeholder = binding(first, "baseColorMap");
  ASSERT_TRUE(placeholder.has_value());
  EXPECT_EQ(placeholder->texture, SamplerBinding::kPlaceholder);
  EXPECT_EQ(placeholder->sampler.getMinFilter(), filament::TextureSampler::MinFilter::NEAREST);
  EXPECT_EQ(placeholder->sampler.getWrapModeS(), WrapMode::CLAMP_TO_EDGE);
  filament::Texture* white = placeholderTexture();
  ASSERT_NE(white, nullptr);
  EXPECT_EQ(white->getWidth(0), 1u);
  EXPECT_EQ(white->getFormat(), filament::Texture::InternalFormat::RGBA8);
  EXPECT_EQ(createMaterialInstance(7), 0u) << "an unknown material";
  EXPECT_EQ(materialInstanceCount(), 2u);
}

TEST_F(Materials, SamplersTakeTexturesWithTheirWrapCodes) {
  const MaterialInstanceId textured = instanceOf("test_textured");
  const MaterialInstanceId params = instanceOf("test_params");
  const uint8_t pixels[16] = {};
  const TextureId texture = createTextureFromRGBA(pixels, sizeof pixels, 2, 2);

  struct Case {
    uint8_t s, t;
    WrapMode wrapS, wrapT;
  };
  // Wrap codes go by their two low bits: 0 and 3 clamp to the edge, 1 repeats and 2 mirrors. So 5
  // (binary 101) repeats, 6 (110) mirrors and 7 (111) clamps.
  for (const Case& c : {Case{0, 0, WrapMode::CLAMP_TO_EDGE, WrapMode::CLAMP_TO_EDGE},
                        Case{1, 2, WrapMode::REPEAT, WrapMode::MIRRORED_REPEAT},
                        Case{2, 1, WrapMode::MIRRORED_REPEAT, WrapMode::REPEAT},
                        Case{5, 6, WrapMode::REPEAT, WrapMode::MIRRORED_REPEAT},  // the two low bits
                        Case{3, 7, WrapMode::CLAMP_TO_EDGE, WrapMode::CLAMP_TO_EDGE}}) {
    setUniformTexture(textured, "baseColorMap", texture, c.s, c.t);
    const auto bound = binding(textured, "baseColorMap");
    ASSERT_TRUE(bound.has_value());
    EXPECT_EQ(bound->texture, texture);
    EXPECT_EQ(bound->sampler.getWrapModeS(), c.wrapS) << int(c.s);
    // The R wrap mode always follows the S code.
    EXPECT_EQ(bound->sampler.getWrapModeR(), c.wrapS) << int(c.s);
    EXPECT_EQ(bound->sampler.getWrapModeT(), c.wrapT) << int(c.t);
    // A bound texture gets linear filtering, unlike the placeholder's nearest filtering.
    EXPECT_EQ(bound->sampler.getMinFilter(), filament::TextureSampler::MinFilter::LINEAR);
    EXPECT_EQ(bound->sampler.getMagFilter(), filament::TextureSampler::MagFilter::LINEAR);
  }

  // Names that are no sampler, unknown textures and instances change nothing.
  setUniformTexture(textured, "baseColor", texture, 1, 1);
  setUniformTexture(textured, "nothing", texture, 1, 1);
  // Texture 99 and instance 42 do not exist, so the earlier binding survives.
  setUniformTexture(textured, "baseColorMap", 99, 1, 1);
  setUniformTexture(42, "baseColorMap", texture, 1, 1);
  EXPECT_FALSE(binding(textured, "baseColor").has_value());
  EXPECT_FALSE(binding(textured, "nothing").has_value());
  EXPECT_EQ(binding(textured, "baseColorMap")->texture, texture);

  // Any sampler kind takes a texture; only a 2D sampler takes the placeholder.
  setUniformTexture(params, "sky", texture, 0, 0);
  EXPECT_EQ(binding(params, "sky")->texture, texture);
  setUniformNull(params, "sky");
  EXPECT_EQ(binding(params, "sky")->texture, texture);
  setUniformNull(textured, "baseColorMap");
  EXPECT_EQ(binding(textured, "baseColorMap")->texture, SamplerBinding::kPlaceholder);

  // useBaseColorMap false on a material without it shows the placeholder; true sets nothing.
  setUniformTexture(textured, "baseColorMap", texture, 0, 0);
  setUniformBoolean(textured, "useBaseColorMap", true);
  EXPECT_EQ(binding(textured, "baseColorMap")->texture, texture);
  // false rebinds the placeholder, while true leaves the bound texture as it was.
  setUniformBoolean(textured, "useBaseColorMap", false);
  EXPECT_EQ(binding(textured, "baseColorMap")->texture, SamplerBinding::kPlaceholder);
}

// Filament 1.9 ends the process on unknown names and on values of another type: none of these
// may reach it, so the instance keeps the values it had.
TEST_F(Materials, ParametersOfOtherNamesOrTypesAreLeftAlone) {
  const MaterialInstanceId params = instanceOf("test_params");
  const void* instance = layer().materialInstances[params];
  const float values[5] = {0.1f, 0.2f, 0.3f, 0.4f, 0.5f};
  const std::vector<std::pair<std::string, std::function<void(MaterialInstanceId)>>> calls = {
      {"rgb on a float", [](MaterialInstanceId i) { setUniformRgb(i, "strength", 0xFF0000); }},
      {"rgb on a float4", [](MaterialInstanceId i) { setUniformRgb(i, "glaze", 0xFF0000); }},
      {"rgba on a float3", [](MaterialInstanceId i) { setUniformRgba(i, "tint", 0xFF000080); }},
      {"float on a float3", [](MaterialInstanceId i) { setUniformFloat(i, "tint", 1); }},
      {"float on a bool", [](MaterialInstanceId i) { setUniformFloat(i, "useGlaze", 1); }},
      {"bool on a float", [](MaterialInstanceId i) { setUniformBoolean(i, "strength", true); }},
      {"bool on a sampler", [](MaterialInstanceId i) { setUniformBoolean(i, "sky", true); }},
      {"4 floats on a float2", [&](MaterialInstanceId i) { setUniformArray(i, "shift", values, 4); }},
      {"2 floats on a float4", [&](MaterialInstanceId i) { setUniformArray(i, "glaze", values, 2); }},
      {"1 float", [&](MaterialInstanceId i) { setUniformArray(i, "strength", values, 1); }},
      {"5 floats", [&](MaterialInstanceId i) { setUniformArray(i, "glaze", values, 5); }},
      {"no values", [](MaterialInstanceId i) { setUniformArray(i, "glaze", nullptr, 4); }},
      {"unknown names", [](MaterialInstanceId i) { setUniformRgb(i, "missing", 1); setUniformFloat(i, "", 1); }},
      {"no name", [](MaterialInstanceId i) { setUniformFloat(i, nullptr, 1); setUniformNull(i, nullptr); }},
      {"the projection scale as rgb", [](MaterialInstanceId i) { setUniformRgb(i, "projectionScale", 1); }},
  };
  // parameterWrites records every write that reaches an instance; it is cleared before each case
  // so that each case is checked alone.
  parameterWrites().clear();
  for (const auto& [what, call] : calls) {
    call(params);
    // The same call on 99, which is no instance, must also write nothing.
    call(99);  // no such instance
    EXPECT_THAT(parameterWrites(), IsEmpty()) << what;
    parameterWrites().clear();
  }

  // The right types are taken.
  setUniformRgb(params, "tint", 0x336699);
  setUniformRgba(params, "glaze", 0xFF000080);
  setUniformFloat(params, "strength", 2);
  setUniformBoolean(params, "useGlaze", true);
  setUniformArray(params, "shift", values, 2);
  // Colour bytes become floats by dividing by 255: 0x33, which is 51, gives 0.2, and 0x66 gives
  // 0.4.
  const auto byte = [](int value) { return static_cast<float>(value) / 255.0f; };
  // RGBA 0xFF000080 is read from the high byte down: red 1, green 0, blue 0, alpha 0x80/255, about
  // 0.502. A true boolean is written as 1.
  EXPECT_THAT(parameterWrites(), ElementsAre(ParameterWrite{instance, "tint", {byte(0x33), byte(0x66), byte(0x99)}},
                                             ParameterWrite{instance, "glaze", {1, 0, 0, byte(0x80)}},
                                             ParameterWrite{instance, "strength", {2}},
                                             ParameterWrite{instance, "useGlaze", {1}},
                                             ParameterWrite{instance, "shift", {0.1f, 0.2f}}));
}

TEST_F(Materials, TexturesAreCheckedAndKeepTheirIdWhenResized) {
  // 16 × 16 × 4 = 1024 bytes, enough for every size used below.
  const std::vector<uint8_t> pixels(16 * 16 * 4, 200);
  // 2 × 2 RGBA needs 16 bytes, so 15 is refused.
  EXPECT_FALSE(tryCreateTextureFromRGBA(pixels.data(), 2 * 2 * 4 - 1, 2, 2)) << "too few bytes";
  EXPECT_FALSE(tryCreateTextureFromRGBA(nullptr, 16, 2, 2));
  EXPECT_FALSE(tryCreateTextureFromRGBA(pixels.data(), pixels.size(), 0, 2));
  EXPECT_FALSE(tryCreateTextureFromRGBA(pixels.data(), pixels.size(), kMaxTextureSide + 1, 1));
  // 2^31 × 2^31 × 4 is 2^64, which wraps to 0 in 64-bit arithmetic, so SIZE_MAX bytes must not be
  // taken as enough.
  EXPECT_FALSE(tryCreateTextureFromRGBA(pixels.data(), SIZE_MAX, 0x80000000u, 0x80000000u)) << "sizes that overflow";
  EXPECT_EQ(textureCount(), 0u);

  // 4 × 2 needs only 32 of the 1024 bytes; the extra bytes are accepted.
  const TextureId texture = createTextureFromRGBA(pixels.data(), pixels.size(), 4, 2);
  EXPECT_EQ(texture, 0u);
  const MaterialInstanceId textured = instanceOf("test_textured");
  setUniformTexture(textured, "baseColorMap", texture, 1, 1);
  filament::Texture* before = layer().textures[texture];

  // At the same size, the new pixels are uploaded into the existing Filament texture.
  updateTextureFromRGBA(texture, pixels.data(), pixels.size(), 4, 2);
  EXPECT_EQ(layer().textures[texture], before) << "the same size re-uploads in place";
  // A new size puts a new Filament texture under the same id, so bindings that hold the id now
  // show it.
  updateTextureFromRGBA(texture, pixels.data(), pixels.size(), 8, 8);
  uint32_t width = 0, height = 0;
  ASSERT_TRUE(textureSize(texture, &width, &height));
  EXPECT_EQ(width, 8u);
  EXPECT_EQ(height, 8u);
  EXPECT_NE(layer().textures[texture], before);
  EXPECT_EQ(binding(textured, "baseColorMap")->texture, texture) << "the binding follows the id";

  // 8 × 8 needs 256 bytes, so 10 is ignored; texture 5 does not exist either, so the count and the
  // size stay as they were.
  updateTextureFromRGBA(texture, pixels.data(), 10, 8, 8);  // too few bytes
  updateTextureFromRGBA(5, pixels.data(), pixels.size(), 2, 2);
  EXPECT_EQ(textureCount(), 1u);
  ASSERT_TRUE(textureSize(texture, &width, &height));
  EXPECT_EQ(width, 8u);
}

TEST_F(Materials, VideoTexturesAreMadeAtTheirFirstFrame) {
  // An external texture can take id 0, and it has no size until its first frame arrives.
  const auto video = tryCreateExternalTexture();
  ASSERT_EQ(video, std::optional<TextureId>(0)) << "a video texture can be the first texture";
  uint32_t width = 0, height = 0;
  EXPECT_FALSE(textureSize(*video, &width, &height));
  const MaterialInstanceId textured = instanceOf("test_textured");
  setUniformTexture(textured, "baseColorMap", *video, 0, 0);
  EXPECT_EQ(binding(textured, "baseColorMap")->texture, *video);

  const std::vector<uint8_t> frame(6 * 4 * 4, 90);
  // The RGBA update used for canvas textures does not give a video texture its first frame.
  updateTextureFromRGBA(*video, frame.data(), frame.size(), 6, 4);
  EXPECT_FALSE(textureSize(*video, &width, &height)) << "canvas updates do not make video textures";
  // The first frame makes the texture at 6 × 4, and a later frame of another size is accepted too.
  updateExternalTexture(*video, frame.data(), frame.size(), 6, 4);
  ASSERT_TRUE(textureSize(*video, &width, &height));
  EXPECT_EQ(width, 6u);
  EXPECT_EQ(height, 4u);
  updateExternalTexture(*video, frame.data(), frame.size(), 4, 6);
  ASSERT_TRUE(textureSize(*video, &width, &height));
  EXPECT_EQ(width, 4u);
}

TEST_F(Materials, PrimitivesGiveAndTakeInstances) {
  filament::Material* material = loadMaterial("test_unlit");
  // The adopted instance becomes id 0 in the table.
  filament::MaterialInstance* drawn = adoptInstance(material);  // id 0
  const EntityId quad = makeQuad(drawn, 0, 0, 1, 1, -1);
  // Each call adds a new id for the primitive's current instance, so two calls give two ids that
  // point to the same instance.
  const MaterialInstanceId a = getMaterial(quad, 0);
  const MaterialInstanceId b = getMaterial(quad, 0);
  EXPECT_NE(a, b);
  EXPECT_EQ(layer().materialInstances[a], drawn);
  EXPECT_EQ(layer().materialInstances[b], drawn);

  const uint32_t count = materialInstanceCount();
  // Failed lookups answer 0 and add nothing to the table.
  EXPECT_EQ(getMaterial(quad, 1), 0u) << "no second primitive";
  EXPECT_EQ(getMaterial(quad, -1), 0u);
  EXPECT_EQ(getMaterial(makeEntity(), 0), 0u) << "no renderable";
  EXPECT_EQ(getMaterial(0, 0), 0u);
  EXPECT_EQ(materialInstanceCount(), count) << "nothing appended";

  filament::MaterialInstance* other = adoptInstance(material);
  // The adopted instance takes the last id in the table.
  const MaterialInstanceId otherId = materialInstanceCount() - 1;
  // Primitive 1, instance 99 and an entity without a renderable are all ignored, so the quad keeps
  // drawn until the valid call that follows.
  setMaterial(quad, otherId, 1);
  setMaterial(quad, 99, 0);
  setMaterial(makeEntity(), otherId, 0);
  EXPECT_EQ(layer().materialInstances[getMaterial(quad, 0)], drawn);
  setMaterial(quad, otherId, 0);
  EXPECT_EQ(layer().materialInstances[getMaterial(quad, 0)], other);
  // The table now lists both instances several times; the engine's end destroys each once
  // (destroying a Filament 1.9 instance twice reads freed memory).
  destroyEngine();
  // After destroyEngine, no engine is left.
  EXPECT_FALSE(hasEngine());
}

}  // namespace
}  // namespace creator3d::test
