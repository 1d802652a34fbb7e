// Sun lights, skyboxes and the image-based light read from KTX 1 bytes.
#include "ktx1_check.h"
#include "layer_fixture.h"

#include <filament/Engine.h>
#include <filament/LightManager.h>
#include <filament/Scene.h>

#include <algorithm>
#include <cstring>

namespace creator3d::test {
namespace {

using Lights = NoopLayer;

// Each case gets a new entity and sun. Quality 0 turns shadow casting off, 1 and 2 ask for 1024
// and 2048, and 3 and 255 both ask for 4096, which the std::min below clamps to 2048.
TEST_F(Lights, SunShadowsFollowTheQuality) {
  struct Case {
    uint8_t quality;
    bool casts;
    uint32_t mapSize;  // asked for; this Filament keeps at most 2048
  };
  const Case cases[] = {{0, false, 1024}, {1, true, 1024}, {2, true, 2048}, {3, true, 4096}, {255, true, 4096}};
  const filament::LightManager& lights = layer().engine->getLightManager();
  for (const Case& c : cases) {
    const EntityId sun = makeEntity();
    // The first three arguments are the direction the sun shines along. 0xFF8000 splits into the
    // bytes 0xFF, 0x80 and 0x00, so red is 255/255 = 1, green is 128/255 and blue is 0, as the
    // checks below expect.
    createSunLight(sun, 0.5f, -1, 0.25f, 80000, 0xFF8000, c.quality);
    const auto light = lights.getInstance(toEntity(sun));
    ASSERT_TRUE(light) << int(c.quality);
    EXPECT_EQ(lights.isShadowCaster(light), c.casts);
    const auto& shadows = lights.getShadowOptions(light);
    // std::min keeps the expectation at the 2048 the engine holds, even when 4096 was asked for.
    EXPECT_EQ(shadows.mapSize, std::min(c.mapSize, 2048u));
    EXPECT_EQ(shadows.shadowCascades, 1);
    EXPECT_FLOAT_EQ(shadows.constantBias, 0.001f);
    EXPECT_FLOAT_EQ(shadows.polygonOffsetSlope, 2);
    EXPECT_FLOAT_EQ(shadows.maxShadowDistance, 0.3f);
    EXPECT_FLOAT_EQ(shadows.shadowFar, 100);
    EXPECT_FLOAT_EQ(lights.getIntensity(light), 80000);
    EXPECT_FLOAT_EQ(lights.getColor(light).r, 1);
    EXPECT_NEAR(lights.getColor(light).g, 128 / 255.0f, 1e-6);
    EXPECT_FLOAT_EQ(lights.getColor(light).b, 0);
  }
}

TEST_F(Lights, ASecondSunOnTheSameEntityReplacesTheFirst) {
  const EntityId sun = makeEntity();
  createSunLight(sun, 0, -1, 0, 1000, 0xFFFFFF, 0);
  // Quality 2 here and 0 before, so a 2048 map below can only come from this second call.
  createSunLight(sun, 0, -1, 0, 5000, 0xFFFFFF, 2);
  const filament::LightManager& lights = layer().engine->getLightManager();
  const auto light = lights.getInstance(toEntity(sun));
  EXPECT_FLOAT_EQ(lights.getIntensity(light), 5000);
  EXPECT_EQ(lights.getShadowOptions(light).mapSize, 2048u);
}

TEST_F(Lights, ASkyboxReplacesTheOneBefore) {
  const SceneId scene = createScene();
  // This is the skybox the new scene starts with. setSkybox must put a different object in its
  // place and hand that same object to the Filament scene.
  const filament::Skybox* first = sceneAt(scene)->skybox;
  setSkybox(scene, 0xFF0000);
  EXPECT_NE(sceneAt(scene)->skybox, first);
  EXPECT_EQ(sceneAt(scene)->scene->getSkybox(), sceneAt(scene)->skybox);
}

TEST_F(Lights, TheBuiltLightIsAKtx1CubeMapWithHarmonics) {
  const std::vector<uint8_t> ktx = readResource("ibl.ktx");
  // 64 bytes is the KTX 1 header: a 12-byte identifier plus thirteen 32-bit words. Anything
  // shorter carries no key-value data and no image levels.
  ASSERT_GT(ktx.size(), 64u);
  EXPECT_TRUE(isKtx1CubeMap(ktx.data(), ktx.size()));
  const SceneId scene = createScene();
  createIblLight(scene, ktx.data(), static_cast<int32_t>(ktx.size()), 30000);
  const filament::IndirectLight* first = sceneAt(scene)->indirectLight;
  ASSERT_NE(first, nullptr);
  createIblLight(scene, ktx.data(), static_cast<int32_t>(ktx.size()), 10000);
  EXPECT_NE(sceneAt(scene)->indirectLight, first);  // replaced; the old one was destroyed
}

TEST_F(Lights, BytesThatAreNoUsableCubeMapChangeNothing) {
  const std::vector<uint8_t> good = readResource("ibl.ktx");
  ASSERT_GT(good.size(), 64u);
  // Copies the good file and overwrites one 32-bit header word in host byte order. The offset is
  // 12 for the identifier plus 4 times the word's index, e.g. 12 + 10 * 4 = 52 for the face count.
  const auto withWord = [&](size_t offset, uint32_t value) {
    std::vector<uint8_t> bytes = good;
    std::memcpy(bytes.data() + offset, &value, 4);
    return bytes;
  };
  std::vector<uint8_t> noHarmonics = good;
  // Scans the 64 bytes after the header for "sh" followed by a zero and turns the 's' into 'x'.
  // The bound i + 2 < size keeps the three-byte look-ahead inside the vector.
  for (size_t i = 64; i + 2 < noHarmonics.size() && i < 64 + 64; ++i) {
    if (noHarmonics[i] == 's' && noHarmonics[i + 1] == 'h' && noHarmonics[i + 2] == 0) noHarmonics[i] = 'x';
  }
  struct Case {
    const char* what;
    std::vector<uint8_t> bytes;
  };
  // Header word indexes used below: 0 byte order, 4 internal format, 7 pixel height, 9 array
  // elements, 10 faces, 11 mipmap levels, 12 bytes of key-value data.
  const Case cases[] = {
      {"empty", {}},
      {"a PNG signature", {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'}},
      {"header only", std::vector<uint8_t>(good.begin(), good.begin() + 64)},
      {"cut short", std::vector<uint8_t>(good.begin(), good.end() - 1)},
      {"not a cube map", withWord(12 + 10 * 4, 1)},
      {"an array", withWord(12 + 9 * 4, 2)},
      {"too many levels", withWord(12 + 11 * 4, 40)},
      {"no levels", withWord(12 + 11 * 4, 0)},
      {"key-value data past the end", withWord(12 + 12 * 4, 0x7FFFFFF0)},
      {"other byte order", withWord(12, 0x01020304)},
      {"not square", withWord(12 + 7 * 4, 32)},
      {"unknown format", withWord(12 + 4 * 4, 0x1234)},
      {"no spherical harmonics", noHarmonics},
  };
  // All cases share one scene. If any case built a light, indirectLight would stay non-null and
  // every later case would fail too.
  const SceneId scene = createScene();
  for (const Case& c : cases) {
    createIblLight(scene, c.bytes.data(), static_cast<int32_t>(c.bytes.size()), 30000);
    EXPECT_EQ(sceneAt(scene)->indirectLight, nullptr) << c.what;
  }
  // The length is a signed int32_t, so a negative size and a null pointer with a positive size are
  // checked apart from the byte cases.
  createIblLight(scene, good.data(), -5, 30000);
  EXPECT_EQ(sceneAt(scene)->indirectLight, nullptr) << "negative length";
  createIblLight(scene, nullptr, 100, 30000);
  EXPECT_EQ(sceneAt(scene)->indirectLight, nullptr) << "no bytes";
}

}  // namespace
}  // namespace creator3d::test
