// Loading GLB models and making further instances of them.
#include "glb_document.h"
#include "glb_state.h"

#include "platform/print_line.h"

#include <filament/Engine.h>
#include <filament/RenderableManager.h>
#include <gltfio/AssetLoader.h>
#include <gltfio/FilamentAsset.h>
#include <gltfio/FilamentInstance.h>
#include <gltfio/ResourceLoader.h>

#include <climits>
#include <cstddef>
#include <exception>
#include <memory>
#include <string>

namespace creator3d {
namespace {

// Prints one line for each kind of drop whose count is not zero, choosing the singular noun for a
// count of one: three dropped images give "[GLB] 3 images not PNG or JPEG dropped: …".
void reportDropped(const GlbDocument& document) {
  const size_t images = document.droppedImages;
  if (images != 0) {
    platform::printLine("[GLB] " + std::to_string(images) + (images == 1 ? " image" : " images") +
                        " not PNG or JPEG dropped: the model draws with its material factors");
  }
  const size_t primitives = document.droppedPrimitives;
  if (primitives != 0) {
    platform::printLine("[GLB] " + std::to_string(primitives) + (primitives == 1 ? " primitive" : " primitives") +
                        " with too few points to draw dropped");
  }
  const size_t sets = document.droppedTextureSets;
  if (sets != 0) {
    // The message names the highest coordinate set that is kept, one below kGlbTextureSets.
    platform::printLine("[GLB] " + std::to_string(sets) + (sets == 1 ? " texture" : " textures") +
                        " of a coordinate set past " + std::to_string(kGlbTextureSets - 1) +
                        " dropped: the model draws with its material factors");
  }
}

// Any exception from gltfio is swallowed so that the asset's bytes are always forgotten after its
// destruction.
void forgetAsset(gltfio::FilamentAsset* asset) {
  GlbState& glb = glbState();
  try {
    glb.assetsLoader->destroyAsset(asset);
  } catch (...) {
  }
  glb.glbSources.erase(asset);
}

struct LoadedInstance {
  gltfio::FilamentAsset* asset = nullptr;
  EntityId root = 0;
};

// One asset with its one instance, resources loaded, recorded under its root; nothing on failure.
LoadedInstance loadAsset(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  GlbState& glb = glbState();
  gltfio::FilamentAsset* asset = nullptr;
  try {
    gltfio::FilamentInstance* instance = nullptr;
    // The length fits in 32 bits because loadGlb takes an int32 and loadGlbShared refuses anything
    // over INT32_MAX.
    asset = glb.assetsLoader->createInstancedAsset(bytes->data(), static_cast<uint32_t>(bytes->size()), &instance, 1);
    if (asset == nullptr) {
      refuseGlb("the glTF loader cannot read it");
      return {};
    }
    // The bytes are stored before loadResources runs, so they stay alive while gltfio reads them
    // and a later clone can load from the same vector.
    glb.glbSources.emplace(asset, std::move(bytes));
    // The root is recorded in glbInstances and glbAssets only after every check passes, so a
    // half-loaded asset is never reachable by its root.
    if (!glb.resourceLoader->loadResources(asset) || instance == nullptr || instance->getRoot().isNull()) {
      refuseGlb("the glTF loader cannot load its resources");
      forgetAsset(asset);
      return {};
    }
    const EntityId root = instance->getRoot().getId();
    glb.glbInstances[root] = instance;
    glb.glbAssets[root] = asset;
    return {asset, root};
  } catch (const std::exception& error) {
    refuseGlb(std::string("the glTF loader failed: ") + error.what());
  } catch (...) {
    refuseGlb("the glTF loader failed");
  }
  // Reached only after an exception; an asset made before it is destroyed with its bytes.
  if (asset != nullptr) forgetAsset(asset);
  return {};
}

}  // namespace

// Only roots are keys, so a node entity of a model answers null.
gltfio::FilamentInstance* glbInstanceOf(EntityId root) {
  GlbState& glb = glbState();
  const auto found = glb.glbInstances.find(root);
  return found == glb.glbInstances.end() ? nullptr : found->second;
}

gltfio::Animator* glbAnimatorOf(EntityId root) {
  gltfio::FilamentInstance* instance = glbInstanceOf(root);
  return instance == nullptr ? nullptr : instance->getAnimator();
}

namespace {

// The model in `bytes` (shared, when the caller shares them) checked, loaded and recorded.
EntityId loadChecked(std::span<const uint8_t> bytes, std::shared_ptr<const std::vector<uint8_t>> shared) {
  GlbState& glb = glbState();
  if (glb.assetsLoader == nullptr || layer().engine == nullptr) {
    refuseGlb("no glTF support (createEngine without \"uberarchive\")");
    return 0;
  }
  if (bytes.empty()) {
    refuseGlb("no bytes");
    return 0;
  }
  // The check refuses with its own line, so a failure here returns 0 with nothing more printed.
  std::optional<GlbDocument> document = prepareGlb(bytes, shared == nullptr);
  if (!document) return 0;
  reportDropped(*document);
  // An empty result means the check left the bytes as they were. Shared bytes whose length equals
  // asGiven are used without a copy; otherwise the first asGiven bytes are copied, so a 1,000-byte
  // vector with asGiven 960 yields a 960-byte copy.
  if (document->bytes.empty() && (shared == nullptr || document->asGiven != shared->size())) {
    document->bytes.assign(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(document->asGiven));
  }
  if (!document->bytes.empty()) shared = std::make_shared<const std::vector<uint8_t>>(std::move(document->bytes));
  LoadedInstance loaded;
  {
    // The loader takes the images decoded by the check instead of decoding them again.
    const GlbImageHandover handover(std::move(document->images));
    loaded = loadAsset(std::move(shared));
  }
  if (loaded.root == 0) return 0;
  // Loads are listed here and clones separately, so that teardown can destroy every one of them.
  glb.glbAssetsVec.push_back(loaded.asset);
  return loaded.root;
}

}  // namespace

EntityId loadGlb(const uint8_t* bytes, int32_t length) {
  // A null pointer or a length below one still goes through loadChecked, which prints the refusal.
  if (bytes == nullptr || length <= 0) return loadChecked({}, nullptr);
  return loadChecked({bytes, static_cast<size_t>(length)}, nullptr);
}

EntityId loadGlbShared(std::shared_ptr<const std::vector<uint8_t>> bytes) {
  if (bytes == nullptr) return loadChecked({}, nullptr);
  if (bytes->size() > INT32_MAX) {
    refuseGlb("larger than 2 GiB");  // as loadGlb, which takes lengths as int32
    return 0;
  }
  const std::span<const uint8_t> view(*bytes);
  return loadChecked(view, std::move(bytes));
}

// Returns 0 without a line when the root is not a loaded root, when there is no loader, or when
// its bytes are not recorded.
EntityId cloneGlb(EntityId root) {
  GlbState& glb = glbState();
  const auto found = glb.glbAssets.find(root);
  if (found == glb.glbAssets.end() || glb.assetsLoader == nullptr) return 0;
  const auto source = glb.glbSources.find(found->second);
  if (source == glb.glbSources.end()) return 0;
  // gltfio 1.9 fills the buffers of the instances that exist when its resources load, once: an
  // instance added later by createInstance draws nothing. A clone is therefore a new asset made
  // from the same prepared bytes, with its own resources and animator.
  const LoadedInstance loaded = loadAsset(source->second);
  if (loaded.root == 0) return 0;
  glb.cloneAssets.push_back(loaded.asset);
  return loaded.root;
}

// Does nothing for an entity that is not a loaded root or when there is no engine; instance
// entities without a renderable are skipped.
void setGlbCulling(EntityId root, bool enabled) {
  gltfio::FilamentInstance* instance = glbInstanceOf(root);
  if (instance == nullptr || layer().engine == nullptr) return;
  filament::RenderableManager& renderables = layer().engine->getRenderableManager();
  const utils::Entity* entities = instance->getEntities();
  for (size_t i = 0; i < instance->getEntityCount(); ++i) {
    if (auto renderable = renderables.getInstance(entities[i])) renderables.setCulling(renderable, enabled);
  }
}

}  // namespace creator3d
