// Skybox, image-based light and sun light.
#include "engine_ledger.h"
#include "ktx1_check.h"
#include "layer_state.h"

#include <filament/Color.h>
#include <filament/Engine.h>
#include <filament/IndirectLight.h>
#include <filament/LightManager.h>
#include <filament/Scene.h>
#include <filament/Skybox.h>
#include <filament/Texture.h>
#include <image/KtxBundle.h>
#include <image/KtxUtility.h>
#include <utils/EntityManager.h>

#include <memory>

namespace creator3d {
namespace {

// Unpacks 0xRRGGBB into three 0..1 channels: 0x8000FF gives about (0.502, 0, 1).
filament::math::float3 unpackRgb(uint32_t rgb) {
  return {static_cast<float>((rgb >> 16) & 0xFF) / 255.0f, static_cast<float>((rgb >> 8) & 0xFF) / 255.0f,
          static_cast<float>(rgb & 0xFF) / 255.0f};
}

// Qualities 0 and 1 give 1024, 2 gives 2048, anything higher 4096. Quality 0 still gets a size,
// though createSunLight then casts no shadows.
uint32_t shadowMapSize(uint8_t quality) {
  if (quality <= 1) return 1024;
  return quality == 2 ? 2048 : 4096;
}

}  // namespace

filament::Skybox* solidSkybox(filament::Engine& engine, filament::math::float3 srgb) {
  const filament::LinearColor linear = filament::Color::toLinear<filament::ACCURATE>(filament::sRGBColor(srgb));
  return filament::Skybox::Builder().color({linear.r, linear.g, linear.b, 1.0f}).build(engine);
}

void setSkybox(SceneId sceneId, uint32_t rgb) {
  LayerState& state = layer();
  SceneStruct* scene = sceneAt(sceneId);
  // Dropping the top byte makes 0xFF112233 and 0x112233 the same colour, both for the no-change
  // test and for the stored value.
  rgb &= 0xFFFFFF;
  // Asking for the colour the scene already has returns before the ledger is charged or a skybox
  // rebuilt.
  if (scene == nullptr || scene->skyboxColour == rgb) return;
  if (!ledgerTake("setSkybox", {Made::Skybox, sceneId}, costOf(Made::Skybox))) return;
  scene->skyboxColour = rgb;
  // The scene lets go of the old skybox before it is destroyed, so it never points at a destroyed
  // one.
  scene->scene->setSkybox(nullptr);
  if (scene->skybox != nullptr) state.engine->destroy(scene->skybox);
  scene->skybox = solidSkybox(*state.engine, unpackRgb(rgb));
  scene->scene->setSkybox(scene->skybox);
}

void createIblLight(SceneId sceneId, const uint8_t* bytes, int32_t length, float intensity) {
  LayerState& state = layer();
  SceneStruct* scene = sceneAt(sceneId);
  // The header is checked before KtxBundle parses it; a bad buffer leaves the scene's light as it
  // was.
  if (scene == nullptr || length <= 0 || !isKtx1CubeMap(bytes, static_cast<size_t>(length))) return;
  auto bundle = std::make_unique<image::KtxBundle>(bytes, static_cast<uint32_t>(length));
  filament::math::float3 harmonics[9];
  // A file without spherical harmonics returns here, before the ledger is charged or a texture
  // made.
  if (!bundle->getSphericalHarmonics(harmonics)) return;
  if (!ledgerTake("setDefaultIbl", {Made::IndirectLight, sceneId}, costOf(Made::IndirectLight))) return;
  // The file's copy waits for the driver's upload of the cube map.
  ledgerRecorded(0, static_cast<uint64_t>(length));
  // The reader hands the bundle to the texture upload, which frees it when done.
  filament::Texture* reflections = image::ktx::createTexture(state.engine, bundle.release(), false);
  // Three bands of harmonics are the nine coefficients read into `harmonics` above.
  filament::IndirectLight* light = filament::IndirectLight::Builder()
                                       .reflections(reflections)
                                       .irradiance(3, harmonics)
                                       .intensity(intensity)
                                       .build(*state.engine);
  // The scene takes the new light before the old light and its reflections texture are destroyed.
  scene->scene->setIndirectLight(light);
  if (scene->indirectLight != nullptr) state.engine->destroy(scene->indirectLight);
  if (scene->reflections != nullptr) state.engine->destroy(scene->reflections);
  scene->indirectLight = light;
  scene->reflections = reflections;
}

void createSunLight(EntityId entity, float dirX, float dirY, float dirZ, float intensity, uint32_t rgb,
                    uint8_t shadowQuality) {
  LayerState& state = layer();
  const utils::Entity e = toEntity(entity);
  // Only entities that scripts may name get a light.
  if (!isScriptEntity(entity)) return;
  filament::LightManager& lights = state.engine->getLightManager();
  // A light already on the entity is destroyed first, so a later call replaces the entity's light.
  if (lights.hasComponent(e)) lights.destroy(e);
  filament::LightManager::ShadowOptions shadows;
  shadows.mapSize = shadowMapSize(shadowQuality);
  shadows.shadowCascades = 1;
  shadows.cascadeSplitPositions[0] = 0.125f;
  shadows.cascadeSplitPositions[1] = 0.25f;
  shadows.cascadeSplitPositions[2] = 0.5f;
  shadows.constantBias = 0.001f;
  shadows.normalBias = 1;
  shadows.shadowFar = 100;
  shadows.shadowNearHint = 1;
  shadows.shadowFarHint = 100;
  shadows.stable = false;
  shadows.polygonOffsetConstant = 0.5f;
  shadows.polygonOffsetSlope = 2;
  shadows.screenSpaceContactShadows = false;
  shadows.stepCount = 8;
  shadows.maxShadowDistance = 0.3f;
  // The colour is passed as the plain 0..1 channels, without the sRGB-to-linear conversion that
  // solidSkybox makes.
  const filament::math::float3 colour = unpackRgb(rgb);
  filament::LightManager::Builder(filament::LightManager::Type::SUN)
      .color({colour.r, colour.g, colour.b})
      .intensity(intensity)
      .direction({dirX, dirY, dirZ})
      .castShadows(shadowQuality != 0)
      .shadowOptions(shadows)
      .build(*state.engine, e);
}

}  // namespace creator3d
