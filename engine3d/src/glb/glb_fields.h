#pragma once
// Reading the fields of a glTF document: whole numbers, lists of objects, accessor element sizes
// and base64 data URIs. Internal.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace creator3d {

// A whole non-negative number under key; fallback when the key is missing, nothing when it holds
// anything else (negative, fractional, too large, not a number).
std::optional<uint64_t> whole(const nlohmann::json& object, const char* key,
                              std::optional<uint64_t> fallback = std::nullopt);

// The list under key, empty when missing; nothing when it is no list of objects.
const nlohmann::json* objectsOf(const nlohmann::json& object, const char* key);

// first + second <= limit, without wrapping.
bool fits(uint64_t first, uint64_t second, uint64_t limit);

// Bytes of one component, 0 for an unknown component type.
uint64_t componentSize(uint64_t componentType);
// Components of an accessor type ("VEC3" 3), 0 for an unknown type.
uint64_t componentCount(std::string_view type);
// Bytes of one element; matrix columns start on 4-byte boundaries, as the loader reads them.
uint64_t elementSize(uint64_t componentType, std::string_view type);

// Bytes a base64 data URI decodes to; nothing when it is no base64 data URI.
std::optional<uint64_t> dataUriLength(std::string_view uri);
// The bytes of a base64 data URI (one that dataUriLength accepts).
std::vector<uint8_t> decodeDataUri(const std::string& uri);

// The little-endian unsigned number of size bytes at at.
uint64_t readUnsigned(const uint8_t* at, uint64_t size);

}  // namespace creator3d
