#pragma once
// What a glTF model asks of Filament 1.9 besides its bytes: its share of the engine's handle pools,
// entities and frames (counted in the engine's ledger, engine_ledger.h), and what it records as it
// loads. Internal.
//
// gltfio makes every object of a model without a check, keeps them while the model lives and
// makes them again for each clone; its animator, made later, adds a buffer object for every morph
// target of every primitive. And the engine panics, halfway through building a model, for a skin
// of more than 256 joints on a mesh and for a primitive of more than 16 vertex buffers.

#include "engine_ledger.h"

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>

namespace creator3d {

// Joints of a skin that a mesh uses: the engine's bones per renderable.
inline constexpr uint64_t kGlbMaxSkinJoints = 256;
// Vertex buffers of one primitive: the engine's buffers per vertex buffer object.
inline constexpr uint64_t kGlbMaxVertexBuffers = 16;

// What one instance of a model takes from the engine (its animator's objects included), what
// each frame records for it and what its load records. Counted from above: the loader may need
// less, never more.
using GlbEngineNeeds = EngineCost;

// On a document whose ranges and meshes were checked and repaired (glbRangeFault,
// repairGeometry): refuses, with the reason, a node hierarchy the loader cannot walk (a node
// naming a child that is no node, a node with two parents, a cycle, a scene naming a node that
// has a parent, a node deeper than kMaxHierarchyDepth), a node naming no mesh or skin, a skin of
// a mesh with more than kGlbMaxSkinJoints joints and a primitive needing more than
// kGlbMaxVertexBuffers vertex buffers; else fills `needs` (for the scene that needs most).
std::optional<std::string> glbEngineNeeds(const nlohmann::json& document, GlbEngineNeeds& needs);

}  // namespace creator3d
