// FNV-1a over the bytes of a name, each byte sign-extended before the XOR. Property ids,
// keywords, units, colour names, layer and theme names all share this hash.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

namespace cuicore {

constexpr uint32_t kFnvBasis = 0x811C9DC5u;
constexpr uint32_t kFnvPrime = 0x01000193u;

constexpr uint32_t fnv1a(const char* bytes, size_t length) {
  uint32_t hash = kFnvBasis;
  for (size_t i = 0; i < length; ++i) {
    // Sign extension: bytes of 0x80 and up act as 0xFFFFFF80 and up.
    hash ^= static_cast<uint32_t>(static_cast<int32_t>(static_cast<signed char>(bytes[i])));
    hash *= kFnvPrime;
  }
  return hash;
}

constexpr uint32_t fnv1a(std::string_view text) { return fnv1a(text.data(), text.size()); }

// Hash of a NUL-terminated name; null hashes like the empty name.
inline uint32_t fnv1aCString(const char* name) {
  return name ? fnv1a(std::string_view(name)) : kFnvBasis;
}

constexpr uint32_t propId(std::string_view name) { return fnv1a(name); }

}  // namespace cuicore
