#pragma once
// Meshes and skins made into what gltfio 1.9 takes without changing what they show. Internal.

#include "glb_buffers.h"

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <string>

namespace creator3d {

// On a document whose ranges were checked (glbRangeFault): drops vertex attributes whose
// semantics the loader does not know and morph targets of attributes other than positions,
// normals and tangents (it refuses the whole model for either), and sets of colours, joints and
// weights past the first (the engine panics for them); writes out in full the accessors that
// meshes, skins and animation samplers read without a buffer view or with sparse data (the
// loader reads them from a buffer view, or not at all), and turns strips, loops and fans into
// lists (the engine draws points, lines and triangles only). Refuses, with the reason, indices of
// the wrong type or past their primitive's vertices (the loader's tangent job reads vertices by
// them), an unknown primitive mode, and more added data than the buffers allow (glbAddedLimit).
// Primitives with fewer indices (or vertices, without indices) than a point, a line or a
// triangle of their mode needs once made a list are dropped and counted in droppedPrimitives (the
// engine's tangent job ends the process for them); a mesh left without primitives is refused.
// changed tells whether the document changed. Primitives compressed with Draco are left to the
// loader.
std::optional<std::string> repairGeometry(nlohmann::json& document, GlbBuffers& buffers, bool& changed,
                                          size_t& droppedPrimitives);

// Whether the primitive's data comes from Draco (the loader decodes it into its accessors).
bool dracoCompressed(const nlohmann::json& primitive);

// The accessors that meshes, skins and animation samplers read, written out in full where they
// have no buffer view or sparse data. Part of repairGeometry.
std::optional<std::string> materialiseAccessors(nlohmann::json& document, GlbBuffers& buffers, bool& changed);

}  // namespace creator3d
