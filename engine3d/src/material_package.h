#pragma once
// Checks a compiled material package before Filament reads it: Filament 1.9 ends the process on
// packages it cannot parse. Internal.

#include <cstddef>
#include <cstdint>
#include <string>

namespace creator3d {

// The material version Filament 1.9.25 reads.
inline constexpr uint32_t kMaterialVersion = 10;

// Empty when the bytes are a chunk container whose chunks end exactly at its end, holding a
// version chunk of kMaterialVersion and every chunk a material needs; otherwise what is wrong.
std::string checkMaterialPackage(const uint8_t* bytes, size_t size);

}  // namespace creator3d
