// glTF support on the current engine: the material provider and the two loaders, made on demand
// and torn down with the engine together with every asset they loaded.
#include "glb_state.h"

#include <filament/MaterialInstance.h>
#include <gltfio/AssetLoader.h>
#include <gltfio/MaterialProvider.h>
#include <gltfio/ResourceLoader.h>
#include <utils/EntityManager.h>

namespace creator3d {
namespace {

// gltfio's ubershader provider, passed through, listing the instances it makes while a load
// records them (recordMaterialInstances).
class RecordingProvider final : public gltfio::MaterialProvider {
 public:
  explicit RecordingProvider(gltfio::MaterialProvider* inner) : inner_(inner) {}
  ~RecordingProvider() override { delete inner_; }
  RecordingProvider(const RecordingProvider&) = delete;
  RecordingProvider& operator=(const RecordingProvider&) = delete;

  gltfio::MaterialSource getSource() const noexcept override { return inner_->getSource(); }
  filament::MaterialInstance* createMaterialInstance(gltfio::MaterialKey* config, gltfio::UvMap* uvmap,
                                                     const char* label) override {
    filament::MaterialInstance* instance = inner_->createMaterialInstance(config, uvmap, label);
    if (instance != nullptr && recording != nullptr) recording->push_back(instance);
    return instance;
  }
  const filament::Material* const* getMaterials() const noexcept override { return inner_->getMaterials(); }
  size_t getMaterialsCount() const noexcept override { return inner_->getMaterialsCount(); }
  void destroyMaterials() override { inner_->destroyMaterials(); }

  std::vector<filament::MaterialInstance*>* recording = nullptr;

 private:
  gltfio::MaterialProvider* inner_;
};

RecordingProvider* recordingProvider = nullptr;

// Animation records point at animators owned by the assets: none may outlive them.
void dropAnimationRecords() {
  LayerState& state = layer();
  for (auto& scene : state.scenes) scene->animations.clear();
  state.nullScene.animations.clear();
}

}  // namespace

GlbState& glbState() {
  static auto* state = new GlbState();
  return *state;
}

bool hasGlbSupport() { return glbState().materialProvider != nullptr; }

void recordMaterialInstances(std::vector<filament::MaterialInstance*>* into) {
  if (recordingProvider != nullptr) recordingProvider->recording = into;
}

void initGlbSupport(const uint8_t* /*archive: gltfio 1.9 carries its own materials*/, size_t /*size*/) {
  LayerState& state = layer();
  GlbState& glb = glbState();
  // Support lives as long as its engine; a second call keeps what was loaded.
  if (state.engine == nullptr || glb.materialProvider != nullptr) return;
  try {
    gltfio::MaterialProvider* ubershaders = gltfio::createUbershaderLoader(state.engine);
    if (ubershaders == nullptr) return;
    recordingProvider = new RecordingProvider(ubershaders);
    glb.materialProvider = recordingProvider;
    gltfio::AssetConfiguration assets{};
    assets.engine = state.engine;
    assets.materials = glb.materialProvider;
    assets.names = state.ncm.get();
    assets.entities = &utils::EntityManager::get();
    assets.defaultNodeName = nullptr;
    glb.assetsLoader = gltfio::AssetLoader::create(assets);
    gltfio::ResourceConfiguration resources{};
    resources.engine = state.engine;
    resources.gltfPath = nullptr;  // everything must be inside the GLB
    resources.normalizeSkinningWeights = true;
    resources.recomputeBoundingBoxes = false;
    glb.resourceLoader = new gltfio::ResourceLoader(resources);
  } catch (...) {
    destroyGlbResources();
    return;
  }
  if (glb.assetsLoader == nullptr) {
    destroyGlbResources();
    return;
  }
  installGlbHooks();
}

void destroyGlbResources() {
  GlbState& glb = glbState();
  if (glb.materialProvider == nullptr) return;
  ++glb.generation;
  dropAnimationRecords();
  if (glb.assetsLoader != nullptr) {
    for (gltfio::FilamentAsset* asset : glb.glbAssetsVec) glb.assetsLoader->destroyAsset(asset);
    for (gltfio::FilamentAsset* asset : glb.cloneAssets) glb.assetsLoader->destroyAsset(asset);
  }
  glb.glbAssetsVec.clear();
  glb.cloneAssets.clear();
  glb.glbLiving.clear();
  glb.glbNodes.clear();
  glb.glbInstances.clear();
  glb.glbAssets.clear();
  glb.materialProvider->destroyMaterials();
  delete glb.materialProvider;
  glb.materialProvider = nullptr;
  recordingProvider = nullptr;
  delete glb.resourceLoader;
  glb.resourceLoader = nullptr;
  if (glb.assetsLoader != nullptr) gltfio::AssetLoader::destroy(&glb.assetsLoader);
  glb.assetsLoader = nullptr;
}

}  // namespace creator3d
