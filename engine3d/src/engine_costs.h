#pragma once
// Every engine object the layer makes, in one table: the functions that make it, the key the
// ledger (engine_ledger.h) holds it under, what it takes of Filament 1.9's fixed resources and
// where its key is given back. Each creation takes its cost under its key before it makes the
// object, in place of what the key held (a replacement); each destruction gives the key back.
// The engine's teardown (createEngine) gives everything back at once. Internal.
//
// Costs are counted from above, from the crash counts of the GL backend's pools and the commands
// each creation records; the handle sizes are those of the GL backend (engine_ledger.h). The
// commands that destroy what a key held are counted by the ledger itself.
//
// Objects the layer makes that take none of the bounded resources, and so ask nothing: cameras
// (attachCameraToScene) and sun lights (createSunLight) are components without driver objects;
// the final pass of the output encoding (output_encoding.cpp) and the frame's swap chain and
// renderer are made once per engine or per window, by the host, never by a script's call.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string_view>

namespace creator3d {

struct EngineCost {
  uint64_t entities = 0;
  uint64_t smallHandles = 0;
  uint64_t mediumHandles = 0;
  uint64_t largeHandles = 0;
  // Bytes of driver commands each frame records for it while it lives.
  uint64_t frameBytes = 0;
  // Bytes of driver commands its creation records at once (not held).
  uint64_t commands = 0;

  constexpr EngineCost& operator+=(const EngineCost& more) {
    entities += more.entities;
    smallHandles += more.smallHandles;
    mediumHandles += more.mediumHandles;
    largeHandles += more.largeHandles;
    frameBytes += more.frameBytes;
    commands += more.commands;
    return *this;
  }
};

// What the ledger holds, each under a key of its own: the kind and the id named in the table.
enum class Made : uint8_t {
  Entity,
  Scene,
  Skybox,
  IndirectLight,
  Material,
  MaterialInstance,
  Texture,
  Placeholder,
  Mesh,
  Particles,
  Model,
  Clone,
  WarmUp,
};

struct LedgerKey {
  Made made = Made::Entity;
  uint64_t id = 0;
};

struct MadeRow {
  Made made;
  // The layer's functions that make it (or make it anew in place of the one before).
  std::string_view makers;
  // What the key's id is.
  std::string_view key;
  // What one takes; `counted` names what is added to it for each object.
  EngineCost cost;
  std::string_view counted;
  // Where the key is given back, besides the engine's teardown.
  std::string_view givenBack;
};

inline constexpr MadeRow kMadeTable[] = {
    {Made::Entity, "createEntity (also for the bridge's anchors), a cloneEntity that is not of a model's root",
     "entity id", {.entities = 1}, "", "destroyEntity (entities.cpp)"},
    // The View's uniform buffers and sampler groups and its render targets.
    {Made::Scene, "createScene", "scene id",
     {.smallHandles = 3, .mediumHandles = 3, .largeHandles = 2, .commands = 1024}, "", "never"},
    // Its entity, its material instance (a uniform buffer and a sampler group) and its primitive;
    // each frame the renderable's uniform block and its draw.
    {Made::Skybox, "createScene, setSkybox (lights.cpp)", "scene id",
     {.entities = 1, .smallHandles = 1, .mediumHandles = 2, .frameBytes = 256 + 128, .commands = 512}, "",
     "replaced by the scene's next setSkybox"},
    // The cube map of its reflections, made and filled level by level; the light itself is
    // spherical harmonics held by the engine.
    {Made::IndirectLight, "createIblLight (setDefaultIbl, lights.cpp)", "scene id",
     {.largeHandles = 1, .commands = 2048}, "the file's copy the upload holds (ledgerRecorded)",
     "replaced by the scene's next createIblLight"},
    // Its default instance's uniform buffer and sampler group, and its programs.
    {Made::Material, "createMaterial (materials.cpp)", "material id",
     {.smallHandles = 1, .mediumHandles = 4, .commands = 512},
     "each frame, the uniform block of its default instance (uniformFrameBytes)", "never"},
    {Made::MaterialInstance, "createMaterialInstance (materials.cpp)", "material instance id",
     {.smallHandles = 1, .mediumHandles = 1, .commands = 128}, "each frame, its uniform block (uniformFrameBytes)",
     "never"},
    {Made::Texture,
     "createTextureFromRGBA (createTexture, createTextureFromCanvas), createExternalTexture, and a new size "
     "in updateTextureFromRGBA or updateExternalTexture (textures.cpp)",
     "texture id", {.largeHandles = 1, .commands = 128},
     "each upload into it, of any size: its commands and the copy of its pixels (ledgerRecorded)",
     "replaced by an update of another size"},
    // The white 1 x 1 texture of samplers that show nothing.
    {Made::Placeholder, "placeholderTexture (textures.cpp)", "0", {.largeHandles = 1, .commands = 128}, "", "never"},
    // Its index buffer and the buffer object of its vertices, its primitive and the renderable's
    // uniform buffer, its vertex buffer; each frame its uniform block and draws.
    {Made::Mesh, "createMesh (setMesh, meshes.cpp)", "entity id",
     {.smallHandles = 2, .mediumHandles = 2, .largeHandles = 1, .frameBytes = 256 + 128, .commands = 512},
     "its vertices and indices the upload holds (ledgerRecorded)",
     "replaced by the entity's next setMesh; destroyEntity"},
    // Its geometry, made at its first update, as a mesh's; each frame also the upload of its
    // vertices.
    {Made::Particles,
     "createParticleSystem (particles_emitters.cpp), and its geometry made anew at an update after a new render "
     "mode (setParticleSystemConfig) or a move that dropped it (ensureGeometry, particles_geometry.cpp)",
     "the emitter's serial (an entity shown by two scenes may hold two emitters)",
     {.smallHandles = 2, .mediumHandles = 2, .largeHandles = 1, .frameBytes = 256 + 128 + 64}, "",
     "replaced by its geometry made anew; destroyEntity; a move into a scene that holds the entity's emitter "
     "already drops it"},
    // A loaded model is an asset of its own with its one instance.
    {Made::Model, "loadGlb (createGlb, glb_load.cpp)", "the asset's serial", {},
     "from its document: buffers, textures, material instances, renderables, bones, morph targets "
     "(glbEngineNeeds, glb_limits.cpp)",
     "when no entity of it lives (destroyEntity; glb_hooks.cpp), or when its load is undone"},
    // gltfio 1.9 draws nothing for an instance added to a loaded asset: a clone is an asset of its
    // own, made from the same bytes, and takes as much.
    {Made::Clone, "cloneGlb (cloneEntity of a model's root, glb_load.cpp)", "the asset's serial", {},
     "as its model", "when no entity of it lives (destroyEntity; glb_hooks.cpp)"},
    // The hidden target of a warm-up: a renderer (its render target and timer queries), a swap
    // chain; its one frame is flushed as it ends.
    {Made::WarmUp, "warmScene (warmRender, warm_up.cpp)", "0", {.smallHandles = 6, .largeHandles = 1, .commands = 512},
     "", "replaced by the next warmScene; when the warm-up is done (warmCleanup)"},
};

constexpr const MadeRow& madeRow(Made made) { return kMadeTable[static_cast<size_t>(made)]; }
constexpr const EngineCost& costOf(Made made) { return madeRow(made).cost; }

static_assert([] {
  for (size_t i = 0; i < std::size(kMadeTable); ++i) {
    if (static_cast<size_t>(kMadeTable[i].made) != i) return false;
  }
  return true;
}(), "the table lists every kind in its order");

}  // namespace creator3d
