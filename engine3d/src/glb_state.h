#pragma once
// The process-wide state of glTF support: the loaders, the loaded assets and their instances by
// root entity, and the completion function. Internal.

#include "creator3d.h"
#include "layer_state.h"

#include <cstdint>
#include <memory>
#include <unordered_map>
#include <vector>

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
  // The GLB bytes of each asset, kept while it lives: gltfio reads them, clones are made of them.
  std::unordered_map<const gltfio::FilamentAsset*, std::shared_ptr<const std::vector<uint8_t>>> glbSources;
  AnimationCompleteFunc animationCompleteFunc = nullptr;
  // Counts teardowns: records and scenes met before one are gone after it.
  uint64_t generation = 0;
};

GlbState& glbState();

// The instance of a loaded root, or null.
gltfio::FilamentInstance* glbInstanceOf(EntityId root);
// The instance's own animator, or null for an entity that is not a loaded root.
gltfio::Animator* glbAnimatorOf(EntityId root);

// Shows the animation's pose at that time on the animator's instance.
void applyPose(gltfio::Animator& animator, uint16_t animation, float time);

// Installs the layer and entity hooks of glTF support (membership, clones, destruction, frame).
void installGlbHooks();
// Whether the open scene plays an animation that the next update moves on (not paused, a speed).
bool glbAnimationsAdvance();

}  // namespace creator3d
