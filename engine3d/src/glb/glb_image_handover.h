#pragma once
// Images checked by the GLB check, handed to gltfio 1.9 so that it does not decode them itself.
// Internal.
//
// gltfio 1.9 has no texture providers: its ResourceLoader reads each image's header with
// stbi_info_from_memory, makes a texture of that size, and then decodes the image itself with the
// copy of stb_image it carries, calling stbi_load_from_memory on its job system, one job per
// image, both through its procedure linkage table. The layer defines both functions in the
// executable (exported, so they come first). While a GlbImageHandover lives, a call for bytes
// equal to an image it holds answers the size the check counted and then that image's pixels; an
// image the check only read the header of is decoded then, in the loader's job, by the layer's
// own decoder: each image is decoded once, in parallel as the loader would. Should that decode
// fail, the loader gets blank pixels of the counted size (it never sees a failed decode) and the
// handover says so afterwards: that load is not kept, and the model is checked and loaded again
// with its images decoded beforehand.
//
// Bytes equal to no image it holds are an image the check did not count: the loader's own copy of
// the model differs there (gltfio normalises skin weights in its copy, and weights may lie over an
// image's header), or it names an image the check did not see. Such an image gets neither a size
// nor pixels, on every path: the loader makes no texture for it and nothing reaches its decoder.
// It is dropped, and the handover prints the drop line when it goes with a load that is kept.
// Every load of a model or a clone runs with a handover (a clone's offers what its model's check
// counted); without one the calls are stb_image's.

#include "platform/image/decode_rgba.h"

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace creator3d {

struct GlbDecodedImage {
  std::span<const uint8_t> encoded;  // the image's bytes, in the checked GLB or in `owned`
  std::vector<uint8_t> owned;        // those of images the GLB holds otherwise (data URIs)
  // The decoded pixels; or, when `decodeWhenAsked`, none yet and the size read from the header.
  platform::image::DecodedRGBA pixels;
  bool decodeWhenAsked = false;
};

// An image a model's check counted, kept with the model for its clones: its bytes, where they lie
// in the model's own or in a copy, and the size counted.
struct GlbCountedImage {
  std::span<const uint8_t> encoded;
  std::shared_ptr<const std::vector<uint8_t>> copy;  // holds `encoded` when it is a copy
  int width = 0;
  int height = 0;
};

// The counted images offered to a clone's loader, each decoded when it asks, as a model's checked
// by their headers are.
std::vector<GlbDecodedImage> offeredAgain(std::span<const GlbCountedImage> counted);

// Offers its images to the loader from construction to destruction; pixels the loader did not
// take go with it, and the images it refused are reported then, unless `reportDrops` is false (a
// clone, whose model said so already). One at a time (loads run on the main thread).
class GlbImageHandover {
 public:
  explicit GlbImageHandover(std::vector<GlbDecodedImage> images, bool reportDrops = true);
  ~GlbImageHandover();
  GlbImageHandover(const GlbImageHandover&) = delete;
  GlbImageHandover& operator=(const GlbImageHandover&) = delete;

  // Whether an image decoded when the loader asked failed to decode (the loader got blank pixels).
  bool decodeFailed() const;
};

// How the loader's image decodes went since the process started: answered from a handover, or
// decoded by stb_image itself.
struct GlbLoaderDecodes {
  size_t handedOver = 0;
  size_t decodedByLoader = 0;
};
GlbLoaderDecodes glbLoaderDecodes();

}  // namespace creator3d
