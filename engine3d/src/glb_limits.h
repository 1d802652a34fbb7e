#pragma once
// What a glTF model asks of Filament 1.9 besides its bytes, and how much of it the engine has
// room for. Internal.
//
// The engine's GL backend keeps the handles of its objects in one arena of 2 MiB, cut into three
// pools by object size: 8,192 small handles (index buffers, the buffers of vertex attributes,
// material sampler groups), 10,240 medium ones (drawn primitives, uniform buffers of renderables
// and materials, programs) and 6,301 large ones (vertex buffers, textures, render targets). A
// full pool gives out a handle that points nowhere, and the driver thread then writes through
// it. gltfio makes every one of these objects for a model without a check, keeps them while the
// model lives (until the next createEngine) and makes them again for each clone. Commands for
// the driver go through a queue of 3 MiB; the engine checks nothing before writing them, so one
// load may not record more than the queue holds. Entities come from a process-wide manager of
// 131,071 that hands out null entities once they are used up. And the engine panics, halfway
// through building a model, for a skin of more than 256 joints on a mesh and for a primitive of
// more than 16 vertex buffers.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace creator3d {

// Joints of a skin that a mesh uses: the engine's bones per renderable.
inline constexpr uint64_t kGlbMaxSkinJoints = 256;
// Vertex buffers of one primitive: the engine's buffers per vertex buffer object.
inline constexpr uint64_t kGlbMaxVertexBuffers = 16;

// What one instance of a model takes from the engine: its entities, its share of each handle
// pool, and the bytes of driver commands its load records. Counted from above: the loader may
// need less, never more.
struct GlbEngineNeeds {
  uint64_t entities = 0;
  uint64_t smallHandles = 0;
  uint64_t mediumHandles = 0;
  uint64_t largeHandles = 0;
  uint64_t commandBytes = 0;

  GlbEngineNeeds& operator+=(const GlbEngineNeeds& more);
};

// What the models and clones of one engine may hold together: about three quarters of each
// pool and half of the entities, the rest left to the scenes, meshes, particles and textures
// scripts make; and the commands one load may record (the queue is flushed before and after).
inline constexpr GlbEngineNeeds kGlbEngineRoom = {
    .entities = 65536, .smallHandles = 6144, .mediumHandles = 7168, .largeHandles = 4608, .commandBytes = 2u << 20};

// On a document whose ranges and meshes were checked and repaired (glbRangeFault,
// repairGeometry): refuses, with the reason, a node hierarchy the loader cannot walk (a node
// naming a child that is no node, a node with two parents, a cycle, a scene naming a node that
// has a parent, a node deeper than kMaxHierarchyDepth), a node naming no mesh or skin, a skin of
// a mesh with more than kGlbMaxSkinJoints joints and a primitive needing more than
// kGlbMaxVertexBuffers vertex buffers; else fills `needs` (for the scene that needs most).
std::optional<std::string> glbEngineNeeds(const nlohmann::json& document, GlbEngineNeeds& needs);

// Why one more instance needing `needs` does not fit beside what the engine's models hold, or
// nothing.
std::optional<std::string> glbRoomFault(const GlbEngineNeeds& needs, const GlbEngineNeeds& held);

}  // namespace creator3d
