#pragma once
// How deep an entity may lie below its topmost ancestor. gltfio builds a model's nodes by
// recursion and Filament 1.9 updates world transforms by recursion, one call per level, so a
// deep enough chain overflows the stack. Internal.

#include <cstddef>

namespace creator3d {

// Ancestors an entity may have: glTF nodes below their model's root, and script entities below
// their parents.
inline constexpr size_t kMaxHierarchyDepth = 500;

}  // namespace creator3d
