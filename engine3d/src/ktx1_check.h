#pragma once
// Checks bytes before Filament's KTX reader sees them: it trusts what the header says.

#include <cstddef>
#include <cstdint>

namespace creator3d {

// A complete KTX 1 cube map (one array element, six faces, every mip level present) in an
// uncompressed format whose pixels are whole multiples of four bytes.
bool isKtx1CubeMap(const uint8_t* bytes, size_t length);

}  // namespace creator3d
