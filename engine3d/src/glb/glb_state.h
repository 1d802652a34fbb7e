#pragma once
// The process-wide state of glTF support: the loaders, the loaded assets and their instances by
// root entity, and the completion function. Internal.

#include "creator3d.h"
#include "glb_limits.h"
#include "layer_state.h"

#include <cstdint>
#include <memory>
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
};

struct GlbState {
  gltfio::MaterialProvider* materialProvider = nullptr;
  gltfio::AssetLoader* assetsLoader = nullptr;
  gltfio::ResourceLoader* resourceLoader = nullptr;
  // Only roots are keys; a clone maps to its source's asset.
  std::unordered_map<EntityId, gltfio::FilamentInstance*> glbInstances;
  std::unordered_map<EntityId, gltfio::FilamentAsset*> glbAssets;
  // In load order; clones add nothing.
  std::vector<gltfio::FilamentAsset*> glbAssetsVec;
  // The assets that clones are instances of (see cloneGlb), destroyed with the others.
  std::vector<gltfio::FilamentAsset*> cloneAssets;
  std::unordered_map<const gltfio::FilamentAsset*, GlbSource> glbSources;
  AnimationCompleteFunc animationCompleteFunc = nullptr;
  // Counts teardowns: records and scenes met before one are gone after it.
  uint64_t generation = 0;
};

GlbState& glbState();

// An asset with its one instance made from GLB bytes that prepareGlb gave, resources loaded,
// recorded under its root and kept with `source`, its needs held in the ledger until the teardown
// (an asset keeps its buffers, materials and textures until then). Nothing, and a line
// starting with `refusal`, when gltfio fails; whatever it made before failing is destroyed, so that
// no material instance outlives its material at the teardown.
struct LoadedInstance {
  gltfio::FilamentAsset* asset = nullptr;
  EntityId root = 0;
};
LoadedInstance loadPreparedGlb(std::span<const uint8_t> bytes, const GlbSource& source, const std::string& refusal);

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
