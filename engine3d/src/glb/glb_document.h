#pragma once
// GLB bytes made safe for gltfio 1.9 before it sees them. Internal.

#include "glb_image_handover.h"
#include "glb_limits.h"

#include <nlohmann/json_fwd.hpp>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace creator3d {

class GlbBuffers;

struct GlbDocument {
  // The GLB for the loader; empty when it may take the first `asGiven` bytes given as they are
  // and no copy was asked for.
  std::vector<uint8_t> bytes;
  size_t asGiven = 0;
  // Images dropped because they are no decodable PNG or JPEG.
  size_t droppedImages = 0;
  // Texture references dropped because they name a coordinate set past kGlbTextureSets - 1.
  size_t droppedTextureSets = 0;
  // Primitives dropped because they have too few indices or vertices to draw anything.
  size_t droppedPrimitives = 0;
  // The images kept for the loader (GlbImageHandover), decoded or, checked by their headers, to
  // be decoded when it asks; their encoded bytes may lie in those given to prepareGlb.
  std::vector<GlbDecodedImage> images;
  // What one instance of the model takes from the engine.
  GlbEngineNeeds needs;
};

// How prepareGlb checks a model's images: each decoded before the loader sees the model, or only
// its header read (PNG or JPEG, a size the decoder takes, within glbPixelLimit) and its pixels
// decoded when the loader asks for them. A model whose images pass the header check but do not
// decode is one that prepareGlb with Decode changes: the loader must not keep what it made of it
// with Header (GlbImageHandover::decodeFailed).
enum class GlbImageCheck { Decode, Header };

// Texture coordinate sets a material of the loader can name.
inline constexpr uint64_t kGlbTextureSets = 8;

// The GLB as the loader may see it: every image that is not a decodable PNG or JPEG (KTX2 and
// other formats, broken files, files outside the GLB) is dropped with the textures and texture
// references that use it, and extensions naming such images go; each distinct image is decoded
// once (with GlbImageCheck::Header, when the loader asks for it); texture references to sets the
// loader cannot hold go; a document without scenes gets one of its root nodes; meshes and skins are made into what the loader takes (repairGeometry).
// Nothing when the bytes are not a well-formed GLB 2.0 holding a JSON object, a buffer lies
// outside the GLB, the JSON nests deeper than kGlbNestingLimit, a range it names reaches past its
// data (glbRangeFault), its images decode to more than glbPixelLimit, its meshes cannot be drawn
// safely (repairGeometry) or it asks what the engine cannot give (glbEngineNeeds); each refusal
// prints one "[GLB] model refused: ..." line.
// A document that needs no change goes to the loader as it was written, whatever its spacing
// and key order, when the loader reads its text as the checks did: no escapes (the loader
// compares keys and strings as written), no key twice in an object, UTF-8. Any other is written
// out again from what the checks read. A model going as it was is copied into `bytes` only with
// copyWhenUnchanged.
std::optional<GlbDocument> prepareGlb(std::span<const uint8_t> bytes, bool copyWhenUnchanged = true,
                                      GlbImageCheck images = GlbImageCheck::Decode);

// Most bytes of RGBA pixels the images of a GLB of glbSize bytes may decode to, each distinct
// image counted once: 32 times its size and 64 MiB (a 4096 x 4096 texture), at most 1 GiB. The
// loader holds them all at once, and a PNG of one colour shrinks a thousandfold.
uint64_t glbPixelLimit(uint64_t glbSize);

// Prints the one line of a model's refusal: "[GLB] model refused: " and the reason.
void refuseGlb(const std::string& reason);

// Deepest nesting of lists and objects a GLB's JSON may have: the parsers recurse per level.
inline constexpr size_t kGlbNestingLimit = 64;

// Why the loader must not see the document, or nothing: buffers no longer than their data (the
// BIN chunk for buffer 0 without a URI), buffer views inside their buffers, accessors and their
// sparse parts inside their views with known component types and types, sparse indices naming
// elements that exist, primitives whose attributes agree in length, inverse bind matrices for
// every joint, and animation samplers with a value of the channel's shape for every time.
// The bytes behind the views are read through buffers (made on the same document).
std::optional<std::string> glbRangeFault(const nlohmann::json& document, GlbBuffers& buffers);

}  // namespace creator3d
