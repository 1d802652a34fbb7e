#pragma once
// The process-wide state of glTF support: the loaders, the loaded assets and their instances by
// root entity, and the completion function. Internal.

#include "creator3d.h"
#include "glb_image_handover.h"
#include "glb_limits.h"
#include "layer_state.h"

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <unordered_map>
#include <vector>

namespace filament {
class MaterialInstance;
}  // namespace filament

namespace gltfio {
class Animator;
class AssetLoader;
class FilamentAsset;
class FilamentInstance;
class MaterialProvider;
class ResourceLoader;
}  // namespace gltfio

namespace creator3d {

inline constexpr uint8_t kAnimationPaused = 1;
inline constexpr uint8_t kAnimationTimeSet = 2;

// The bytes an asset was loaded from, kept while it lives: gltfio reads them, clones are made of
// them. A model whose document the check rewrote keeps the bytes it was given (the byte store
// holds them already) and is prepared again for a clone, so that no second copy of its binary
// chunk lives as long as it does.
struct GlbSource {
  std::shared_ptr<const std::vector<uint8_t>> bytes;
  // The GLB within them (its header's length).
  size_t length = 0;
  // True when the loader takes them as they are; false when they must be prepared first.
  bool prepared = true;
  GlbEngineNeeds needs;
  // Of prepared bytes, the images the check counted: a clone's loader is offered these and no
  // other, as its model's was.
  std::shared_ptr<const std::vector<GlbCountedImage>> images;
};

// A loaded model or a clone: one asset with its one instance, what it was loaded from, the key of
// its room in the ledger and how many of its entities (its instance's root and nodes) live. It
// goes when the last of them is destroyed: nothing can reach it any more.
struct GlbAsset {
  GlbSource source;
  LedgerKey key;
  size_t living = 0;
};

// Where an entity of an asset stands in gltfio's lists of that asset and of its instance (the
// root stands in neither).
struct GlbNode {
  gltfio::FilamentAsset* asset = nullptr;
  size_t inAsset = SIZE_MAX;
  size_t inInstance = SIZE_MAX;
};

struct GlbState {
  gltfio::MaterialProvider* materialProvider = nullptr;
  gltfio::AssetLoader* assetsLoader = nullptr;
  gltfio::ResourceLoader* resourceLoader = nullptr;
  // Only roots are keys; each maps to its own asset (a clone is an asset of its own).
  std::unordered_map<EntityId, gltfio::FilamentInstance*> glbInstances;
  std::unordered_map<EntityId, gltfio::FilamentAsset*> glbAssets;
  // The living assets in load order, loads and clones apart, destroyed with the engine.
  std::vector<gltfio::FilamentAsset*> glbAssetsVec;
  std::vector<gltfio::FilamentAsset*> cloneAssets;
  std::unordered_map<const gltfio::FilamentAsset*, GlbAsset> glbLiving;
  // Every live entity of a living asset.
  std::unordered_map<EntityId, GlbNode> glbNodes;
  // Numbers the assets' keys in the ledger.
  uint64_t assetSerial = 0;
  AnimationCompleteFunc animationCompleteFunc = nullptr;
  // Counts teardowns: records and scenes met before one are gone after it.
  uint64_t generation = 0;
};

GlbState& glbState();

// The room of a new model (Made::Model) or clone (Made::Clone) taken under a key of its own, or
// nothing, refused with its line.
std::optional<LedgerKey> takeGlbRoom(Made made, const GlbEngineNeeds& needs);

// An asset with its one instance made from GLB bytes that prepareGlb gave, resources loaded,
// recorded under its root and kept with `source` and the room taken under `key` (takeGlbRoom)
// until it goes (destroyGlbAsset). Nothing, the room given back and a line starting with
// `refusal`, when gltfio fails; whatever it made before failing is destroyed, so that no material
// instance outlives its material at the teardown.
struct LoadedInstance {
  gltfio::FilamentAsset* asset = nullptr;
  EntityId root = 0;
};
LoadedInstance loadPreparedGlb(std::span<const uint8_t> bytes, const GlbSource& source, LedgerKey key,
                               const std::string& refusal);

// Whether the entity is a live root or node of a living asset.
bool isGlbEntity(EntityId entity);
// Destroys a living asset with what of it lives, forgets it and gives its room back.
void destroyGlbAsset(gltfio::FilamentAsset* asset);

// The instance of a loaded root, or null.
gltfio::FilamentInstance* glbInstanceOf(EntityId root);
// The instance's own animator, or null for an entity that is not a loaded root.
gltfio::Animator* glbAnimatorOf(EntityId root);

// Shows the animation's pose at that time on the animator's instance.
void applyPose(gltfio::Animator& animator, uint16_t animation, float time);

// From now until a call with null, the material instances gltfio makes are also listed in `into`,
// so that a load that fails halfway can destroy them before their materials go.
void recordMaterialInstances(std::vector<filament::MaterialInstance*>* into);

// Installs the layer and entity hooks of glTF support (membership, clones, destruction, frame).
void installGlbHooks();
// Whether the open scene plays an animation that the next update moves on (not paused, a speed).
bool glbAnimationsAdvance();

}  // namespace creator3d
