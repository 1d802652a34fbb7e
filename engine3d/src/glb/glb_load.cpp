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
#include <utils/Entity.h>

#include <climits>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <memory>
#include <string>

namespace creator3d {
namespace {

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
    platform::printLine("[GLB] " + std::to_string(sets) + (sets == 1 ? " texture" : " textures") +
                        " of a coordinate set past " + std::to_string(kGlbTextureSets - 1) +
                        " dropped: the model draws with its material factors");
  }
}

// The driver's command queue holds 3 MiB and the engine writes into it without a check: a load
// starts on an empty queue and leaves its commands executed, so that what it records
// (glbEngineNeeds bounds it) never meets what came before or what the next frame records, and so
// that the bytes its buffers were uploaded from may go.
void flushEngine() {
  if (layer().engine != nullptr) ledgerDrain();
}

// Lists the asset's entities (its instance's root and its nodes) as its own, each where it stands
// in gltfio's lists.
void recordNodes(gltfio::FilamentAsset* asset, gltfio::FilamentInstance* instance, GlbAsset& record) {
  GlbState& glb = glbState();
  glb.glbNodes[instance->getRoot().getId()] = GlbNode{asset};
  record.living = 1;
  const utils::Entity* nodes = asset->getEntities();
  for (size_t i = 0; i < asset->getEntityCount(); ++i) {
    auto [node, added] = glb.glbNodes.try_emplace(nodes[i].getId(), GlbNode{asset});
    node->second.inAsset = i;
    if (added) ++record.living;
  }
  const utils::Entity* own = instance->getEntities();
  for (size_t i = 0; i < instance->getEntityCount(); ++i) {
    auto [node, added] = glb.glbNodes.try_emplace(own[i].getId(), GlbNode{asset});
    node->second.inInstance = i;
    if (added) ++record.living;
  }
}

}  // namespace

std::optional<LedgerKey> takeGlbRoom(Made made, const GlbEngineNeeds& needs) {
  const LedgerKey key{made, ++glbState().assetSerial};
  if (!ledgerTake(made == Made::Clone ? "clone" : "model", key, needs)) return std::nullopt;
  return key;
}

LoadedInstance loadPreparedGlb(std::span<const uint8_t> bytes, const GlbSource& source, LedgerKey key,
                               const std::string& refusal) {
  GlbState& glb = glbState();
  gltfio::FilamentAsset* asset = nullptr;
  std::vector<filament::MaterialInstance*> made;
  recordMaterialInstances(&made);
  flushEngine();
  std::string failure;
  try {
    gltfio::FilamentInstance* instance = nullptr;
    asset = glb.assetsLoader->createInstancedAsset(bytes.data(), static_cast<uint32_t>(bytes.size()), &instance, 1);
    made.clear();  // an asset owns its material instances; without one gltfio destroyed them
    if (asset == nullptr) {
      failure = "the glTF loader cannot read it";
    } else if (!glb.resourceLoader->loadResources(asset) || instance == nullptr || instance->getRoot().isNull()) {
      failure = "the glTF loader cannot load its resources";
    } else {
      // The animator's objects (a buffer object per morph target) are made now, within the load's
      // flushes and counted with it, not at the first animation call.
      instance->getAnimator();
      recordMaterialInstances(nullptr);
      flushEngine();
      const EntityId root = instance->getRoot().getId();
      glb.glbInstances[root] = instance;
      glb.glbAssets[root] = asset;
      GlbAsset& record = glb.glbLiving[asset];
      record.source = source;
      record.key = key;
      recordNodes(asset, instance, record);
      (key.made == Made::Clone ? glb.cloneAssets : glb.glbAssetsVec).push_back(asset);
      return {asset, root};
    }
  } catch (const std::exception& error) {
    failure = std::string("the glTF loader failed: ") + error.what();
  } catch (...) {
    failure = "the glTF loader failed";
  }
  recordMaterialInstances(nullptr);
  try {
    if (asset != nullptr) {
      glb.assetsLoader->destroyAsset(asset);
    } else {
      for (filament::MaterialInstance* instance : made) layer().engine->destroy(instance);
    }
  } catch (...) {
  }
  ledgerGiveBack(key);
  flushEngine();
  platform::printLine(refusal + failure);
  return {};
}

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

bool dropsAnything(const GlbDocument& document) {
  return document.droppedImages != 0 || document.droppedPrimitives != 0 || document.droppedTextureSets != 0;
}

// Lets go of a load that is not kept, as if it had never been made.
void forgetLoad(const LoadedInstance& loaded) {
  destroyGlbAsset(loaded.asset);
  flushEngine();
}

// The images the check counted, kept for the model's clones: one lying in the first `same` bytes
// given, which the model's own bytes (`kept`) repeat, is read there; any other (a data URI's, or
// one of a document written out again) is copied.
std::shared_ptr<const std::vector<GlbCountedImage>> countedImages(const std::vector<GlbDecodedImage>& images,
                                                                  std::span<const uint8_t> given, size_t same,
                                                                  std::span<const uint8_t> kept) {
  auto counted = std::make_shared<std::vector<GlbCountedImage>>();
  const auto start = reinterpret_cast<uintptr_t>(given.data());
  for (const GlbDecodedImage& image : images) {
    GlbCountedImage entry;
    entry.width = image.pixels.width;
    entry.height = image.pixels.height;
    const auto at = reinterpret_cast<uintptr_t>(image.encoded.data());
    if (at >= start && at - start <= same && image.encoded.size() <= same - (at - start)) {
      entry.encoded = kept.subspan(at - start, image.encoded.size());
    } else {
      entry.copy = std::make_shared<const std::vector<uint8_t>>(image.encoded.begin(), image.encoded.end());
      entry.encoded = *entry.copy;
    }
    counted->push_back(std::move(entry));
  }
  return counted;
}

// The model in `bytes` (owned by `shared` when the caller shares them) checked, loaded and
// recorded. Its images are checked by their headers first and decoded in the loader's own jobs,
// in parallel as the loader decodes them. Should one of them not decode, or the model have
// anything dropped or no room (lines that depend on what decodes), it is checked again with its
// images decoded beforehand, and what the loader made before is not kept.
EntityId loadChecked(std::span<const uint8_t> bytes, std::shared_ptr<const std::vector<uint8_t>> shared,
                     GlbImageCheck images = GlbImageCheck::Header) {
  GlbState& glb = glbState();
  if (glb.assetsLoader == nullptr || layer().engine == nullptr) {
    refuseGlb("no glTF support (createEngine without \"uberarchive\")");
    return 0;
  }
  if (bytes.empty()) {
    refuseGlb("no bytes");
    return 0;
  }
  std::optional<GlbDocument> document = prepareGlb(bytes, shared == nullptr, images);
  if (!document) return 0;
  const bool undecoded = images == GlbImageCheck::Header && !document->images.empty();
  if (undecoded && (dropsAnything(*document) || ledgerFault(document->needs))) {
    document.reset();
    return loadChecked(bytes, std::move(shared), GlbImageCheck::Decode);
  }
  const std::shared_ptr<const std::vector<uint8_t>> given = shared;  // for a second check
  reportDropped(*document);
  const std::optional<LedgerKey> key = takeGlbRoom(Made::Model, document->needs);
  if (!key) return 0;
  GlbSource source;
  source.needs = document->needs;
  std::span<const uint8_t> glbBytes;
  if (shared != nullptr && document->bytes.empty()) {
    // As given: the caller's bytes are the only copy.
    source.bytes = std::move(shared);
    source.length = document->asGiven;
    glbBytes = std::span(*source.bytes).first(source.length);
  } else if (shared != nullptr) {
    // Changed: the changed bytes live only while they load, clones prepare the given ones again.
    source.bytes = std::move(shared);
    source.length = bytes.size();
    source.prepared = false;
    glbBytes = document->bytes;
  } else {
    // Bytes the caller keeps: a copy of them, as given or as changed.
    source.bytes = std::make_shared<const std::vector<uint8_t>>(std::move(document->bytes));
    source.length = source.bytes->size();
    glbBytes = *source.bytes;
  }
  // As given (asGiven), the bytes the loader takes repeat those given.
  if (source.prepared) source.images = countedImages(document->images, bytes, document->asGiven, glbBytes);
  LoadedInstance loaded;
  bool decodeFailed = false;
  {
    // The loader takes the check's images instead of decoding them with its own decoder.
    const GlbImageHandover handover(std::move(document->images));
    loaded = loadPreparedGlb(glbBytes, source, *key, "[GLB] model refused: ");
    decodeFailed = loaded.root != 0 && handover.decodeFailed();
    if (decodeFailed) forgetLoad(loaded);
  }
  if (decodeFailed) {
    document.reset();
    return loadChecked(bytes, given, GlbImageCheck::Decode);
  }
  return loaded.root;
}

}  // namespace

EntityId loadGlb(const uint8_t* bytes, int32_t length) {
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

EntityId cloneGlb(EntityId root) {
  GlbState& glb = glbState();
  const auto found = glb.glbAssets.find(root);
  if (found == glb.glbAssets.end() || glb.assetsLoader == nullptr) return 0;
  const auto living = glb.glbLiving.find(found->second);
  if (living == glb.glbLiving.end()) return 0;
  // gltfio 1.9 fills the buffers of the instances that exist when its resources load, once: an
  // instance added later by createInstance draws nothing. A clone is therefore a new asset made
  // from the same bytes, with its own resources and animator, and takes as much of the engine.
  const GlbSource source = living->second.source;
  const std::optional<LedgerKey> key = takeGlbRoom(Made::Clone, source.needs);
  if (!key) return 0;
  const std::span<const uint8_t> given = std::span(*source.bytes).first(source.length);
  // The loader is offered the images its model's check counted and no other, as the model's was;
  // the lines of the model's load are not repeated.
  std::span<const uint8_t> loaded = given;
  std::optional<GlbDocument> document;
  std::vector<GlbDecodedImage> images;
  if (source.prepared) {
    if (source.images != nullptr) images = offeredAgain(*source.images);
  } else {
    // The same bytes prepare the same way again.
    document = prepareGlb(given, false);
    if (!document) {
      ledgerGiveBack(*key);
      return 0;
    }
    loaded = document->bytes.empty() ? given.first(document->asGiven) : std::span<const uint8_t>(document->bytes);
    images = std::move(document->images);
  }
  const GlbImageHandover handover(std::move(images), false);
  const LoadedInstance clone = loadPreparedGlb(loaded, source, *key, "[GLB] clone refused: ");
  if (clone.root == 0 || !handover.decodeFailed()) return clone.root;
  // Its model's images decoded: only a lack of memory fails them here.
  forgetLoad(clone);
  platform::printLine("[GLB] clone refused: its images did not decode");
  return 0;
}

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
