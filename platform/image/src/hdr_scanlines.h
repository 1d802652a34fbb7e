#pragma once
// The pixel data of a Radiance HDR file, checked before stb_image decodes it. Its run-length
// reader takes a run of length 0, or the 0 it reads past the end of the bytes, as a run that
// never ends, and loops for ever.

#include <cstdint>
#include <span>

namespace platform::image {

// Whether the scanlines of an HDR image of `width` × `height` (as its header declares) are all
// there and hold no empty run. Data the decoder refuses by itself (a scanline of the wrong
// length, a run past its end) counts as complete: the decoder stops there.
bool hdrScanlinesComplete(std::span<const uint8_t> bytes, int width, int height);

}  // namespace platform::image
