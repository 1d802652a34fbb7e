// glTF support on the current engine: the material provider and the two loaders, made on demand
// and torn down with the engine together with every asset they loaded.
#include "glb_state.h"

#include <filament/Engine.h>
#include <filament/MaterialInstance.h>
#include <gltfio/AssetLoader.h>
#include <gltfio/MaterialProvider.h>
#include <gltfio/ResourceLoader.h>
#include <utils/EntityManager.h>

#include <pthread.h>
#include <sys/mman.h>

#include <exception>
#include <new>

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

// gltfio 1.9's ubershader provider fills its 1 x 1 placeholder texture from four bytes on its own
// stack, with no callback: the driver reads them whenever it next runs, long after that frame is
// gone, whatever the stack holds there by then (under the sanitizers, a read of another call's
// frame). So the provider is made on a thread of its own, on a stack the layer holds, and the
// stack is let go only once the driver has run the upload.
gltfio::MaterialProvider* createUbershaders(filament::Engine& engine) {
  constexpr size_t kStackSize = size_t{1} << 20;  // touched only as far as the call goes
  void* stack = mmap(nullptr, kStackSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_STACK, -1, 0);
  if (stack == MAP_FAILED) throw std::bad_alloc();
  struct Call {
    filament::Engine* engine = nullptr;
    gltfio::MaterialProvider* made = nullptr;
    std::exception_ptr error;
  } call;
  call.engine = &engine;
  const auto run = [](void* argument) -> void* {
    auto* made = static_cast<Call*>(argument);
    try {
      made->made = gltfio::createUbershaderLoader(made->engine);
    } catch (...) {
      made->error = std::current_exception();
    }
    return nullptr;
  };
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  pthread_attr_setstack(&attributes, stack, kStackSize);
  pthread_t thread;
  const bool started = pthread_create(&thread, &attributes, run, &call) == 0;
  pthread_attr_destroy(&attributes);
  // The engine is used by one thread at a time: this one waits while the other makes it.
  if (started) pthread_join(thread, nullptr);
  engine.flushAndWait();
  munmap(stack, kStackSize);
  if (!started) throw std::bad_alloc();
  if (call.error) std::rethrow_exception(call.error);
  return call.made;
}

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
    gltfio::MaterialProvider* ubershaders = createUbershaders(*state.engine);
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
