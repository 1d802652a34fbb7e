#pragma once
// GLB bytes made safe for gltfio 1.9 before it sees them. Internal.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace creator3d {

struct GlbDocument {
  std::vector<uint8_t> bytes;
  // Images dropped because they are no decodable PNG or JPEG.
  size_t droppedImages = 0;
};

// The GLB as the loader may see it: every image that is not a decodable PNG or JPEG (KTX2 and
// other formats, broken files, files outside the GLB) is dropped with the textures and texture
// references that use it, and extensions naming such images go. Nothing when the bytes are not
// a well-formed GLB 2.0 or a buffer lies outside the GLB.
std::optional<GlbDocument> prepareGlb(std::span<const uint8_t> bytes);

}  // namespace creator3d
