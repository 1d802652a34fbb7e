// The chunk container of a compiled material: chunks of (64-bit type, 32-bit size, data), little
// endian, one after the other up to the last byte.
#include "material_package.h"

#include <filament/MaterialChunkType.h>

#include <cstring>
#include <set>

namespace creator3d {
namespace {

constexpr size_t kChunkHeader = sizeof(uint64_t) + sizeof(uint32_t);

template <typename T>
T readLittle(const uint8_t* at) {
  T value = 0;
  for (size_t i = 0; i < sizeof(T); ++i) value |= static_cast<T>(at[i]) << (8 * i);
  return value;
}

struct Required {
  filamat::ChunkType type;
  const char* name;
};

// What Filament's material parser reads without checking that it is there.
constexpr Required kRequired[] = {
    {filamat::MaterialVersion, "version"},
    {filamat::MaterialName, "name"},
    {filamat::MaterialUib, "uniform block"},
    {filamat::MaterialSib, "sampler block"},
    {filamat::MaterialSubpass, "subpass block"},
    {filamat::MaterialShaderModels, "shader models"},
    {filamat::MaterialGlsl, "GLSL shaders"},
    {filamat::DictionaryText, "shader text dictionary"},
};

}  // namespace

std::string checkMaterialPackage(const uint8_t* bytes, size_t size) {
  if (bytes == nullptr || size == 0) return "no bytes";
  std::set<uint64_t> types;
  uint32_t version = 0;
  bool versionRead = false;
  size_t at = 0;
  while (at < size) {
    if (size - at < kChunkHeader) return "a chunk header is cut off";
    const uint64_t type = readLittle<uint64_t>(bytes + at);
    const uint32_t length = readLittle<uint32_t>(bytes + at + sizeof(uint64_t));
    at += kChunkHeader;
    if (length > size - at) return "a chunk runs past the end";
    if (type == filamat::MaterialVersion) {
      if (length != sizeof(uint32_t)) return "the version chunk has the wrong size";
      version = readLittle<uint32_t>(bytes + at);
      versionRead = true;
    }
    if (!types.insert(type).second) return "a chunk appears twice";
    at += length;
  }
  for (const Required& required : kRequired) {
    if (!types.contains(required.type)) return std::string("no ") + required.name + " chunk";
  }
  if (!versionRead || version != kMaterialVersion) {
    return "material version " + std::to_string(version) + ", expected " + std::to_string(kMaterialVersion);
  }
  return {};
}

}  // namespace creator3d
