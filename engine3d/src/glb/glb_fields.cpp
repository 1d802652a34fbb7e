/*
 * Reads typed fields from glTF JSON and sizes its accessor data. whole() and objectsOf() tell an
 * absent key (a fallback or an empty list) apart from one holding the wrong kind of value
 * (nothing, or null), so callers can refuse the latter. The size helpers give 0 for unknown codes,
 * fits() tests sums without overflow, and the remaining helpers handle base64 data URIs and
 * little-endian integers.
 */
#include "glb_fields.h"

#include <glib.h>
#include <nlohmann/json.hpp>

#include <utility>

namespace creator3d {

using nlohmann::json;

// A present value that is not an unsigned integer (negative, fractional, text) gives nothing
// rather than the fallback.
std::optional<uint64_t> whole(const json& object, const char* key, std::optional<uint64_t> fallback) {
  const auto found = object.find(key);
  if (found == object.end()) return fallback;
  if (!found->is_number_unsigned()) return std::nullopt;
  return found->get<uint64_t>();
}

// An absent key yields one shared empty array, so callers can loop without a check.
const json* objectsOf(const json& object, const char* key) {
  static const json kNone = json::array();
  const auto found = object.find(key);
  if (found == object.end()) return &kNone;
  if (!found->is_array()) return nullptr;
  for (const json& item : *found) {
    if (!item.is_object()) return nullptr;
  }
  return &*found;
}

// Tests first + second <= limit as a subtraction so the sum cannot wrap: fits(2^64-1, 1, 2^64-1)
// is false.
bool fits(uint64_t first, uint64_t second, uint64_t limit) { return first <= limit && second <= limit - first; }

uint64_t componentSize(uint64_t componentType) {
  switch (componentType) {
    case 5120:  // byte
    case 5121:  // unsigned byte
      return 1;
    case 5122:  // short
    case 5123:  // unsigned short
      return 2;
    case 5125:  // unsigned int
    case 5126:  // float
      return 4;
    default:
      return 0;
  }
}

uint64_t componentCount(std::string_view type) {
  constexpr std::pair<std::string_view, uint64_t> kTypes[] = {{"SCALAR", 1}, {"VEC2", 2}, {"VEC3", 3}, {"VEC4", 4},
                                                              {"MAT2", 4},   {"MAT3", 9}, {"MAT4", 16}};
  for (const auto& [name, count] : kTypes) {
    if (name == type) return count;
  }
  return 0;
}

// Matrix columns of 1- or 2-byte components are padded to 4 bytes: MAT2 of bytes is 2 x 4 = 8,
// MAT3 of shorts 3 x 8 = 24.
uint64_t elementSize(uint64_t componentType, std::string_view type) {
  const uint64_t size = componentSize(componentType);
  if (type == "MAT2" && size == 1) return 8;
  if (type == "MAT3" && size == 1) return 12;
  if (type == "MAT3" && size == 2) return 24;
  return size * componentCount(type);
}

// Up to two trailing '=' are removed before sizing: "QQ==" leaves 2 characters, 2 * 6 / 8 = 1
// byte.
std::optional<uint64_t> dataUriLength(std::string_view uri) {
  const size_t comma = uri.find(',');
  if (uri.rfind("data:", 0) != 0 || comma == std::string_view::npos) return std::nullopt;
  if (uri.substr(0, comma).find(";base64") == std::string_view::npos) return std::nullopt;
  std::string_view payload = uri.substr(comma + 1);
  for (int pad = 0; pad < 2 && !payload.empty() && payload.back() == '='; ++pad) payload.remove_suffix(1);
  return uint64_t{payload.size()} * 6 / 8;
}

std::vector<uint8_t> decodeDataUri(const std::string& uri) {
  const std::string payload = uri.substr(uri.find(',') + 1);
  gsize length = 0;
  guchar* decoded = g_base64_decode(payload.c_str(), &length);
  std::vector<uint8_t> out(decoded, decoded + length);
  g_free(decoded);
  return out;
}

// Little-endian: bytes {0x34, 0x12} with size 2 give 0x1234.
uint64_t readUnsigned(const uint8_t* at, uint64_t size) {
  uint64_t value = 0;
  for (uint64_t b = 0; b < size; ++b) value |= uint64_t{at[b]} << (8 * b);
  return value;
}

}  // namespace creator3d
