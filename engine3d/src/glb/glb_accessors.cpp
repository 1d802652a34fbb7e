// Accessors written out in full. gltfio 1.9 uploads vertex, index and inverse-bind-matrix data
// straight from an accessor's buffer view, and its animator reads key times the same way: without
// one it leaves the data unset or follows a null pointer, and it applies sparse data only to
// vertex attributes (for indices and key times it follows a null view). The accessors those
// readers meet therefore get a buffer view of their own holding every element: the view's
// elements (or zeros, as an accessor without a view means) with the sparse values put in.
#include "glb_fields.h"
#include "glb_geometry.h"

#include <nlohmann/json.hpp>

#include <cstring>
#include <set>

namespace creator3d {
namespace {

using nlohmann::json;

void addAccessorsOf(const json& attributes, std::set<uint64_t>& used) {
  if (!attributes.is_object()) return;
  for (const json& index : attributes) {
    if (index.is_number_unsigned()) used.insert(index.get<uint64_t>());
  }
}

// The accessors that primitives (but those decoded from Draco data), skins and animation samplers
// read.
std::set<uint64_t> loaderAccessors(const json& document) {
  std::set<uint64_t> used;
  if (const json* meshes = objectsOf(document, "meshes")) {
    for (const json& mesh : *meshes) {
      const json* primitives = objectsOf(mesh, "primitives");
      if (primitives == nullptr) continue;
      for (const json& primitive : *primitives) {
        if (dracoCompressed(primitive)) continue;
        if (primitive.contains("attributes")) addAccessorsOf(primitive["attributes"], used);
        if (const json* targets = objectsOf(primitive, "targets")) {
          for (const json& target : *targets) addAccessorsOf(target, used);
        }
        if (const auto indices = whole(primitive, "indices")) used.insert(*indices);
      }
    }
  }
  if (const json* skins = objectsOf(document, "skins")) {
    for (const json& skin : *skins) {
      if (const auto matrices = whole(skin, "inverseBindMatrices")) used.insert(*matrices);
    }
  }
  if (const json* animations = objectsOf(document, "animations")) {
    for (const json& animation : *animations) {
      const json* samplers = objectsOf(animation, "samplers");
      if (samplers == nullptr) continue;
      for (const json& sampler : *samplers) {
        for (const char* key : {"input", "output"}) {
          if (const auto accessor = whole(sampler, key)) used.insert(*accessor);
        }
      }
    }
  }
  return used;
}

uint64_t viewStride(const json& document, uint64_t view, uint64_t element) {
  const uint64_t stride = whole(document["bufferViews"][view], "byteStride", 0).value_or(0);
  return stride != 0 ? stride : element;
}

// Every element of the accessor, stride bytes apart, written into out (zeros, as many as count
// times stride); false when its data cannot be read.
bool writeElements(const json& document, GlbBuffers& buffers, const json& accessor, uint64_t element, uint64_t stride,
                   std::span<uint8_t> out) {
  const uint64_t count = *whole(accessor, "count");
  if (const auto view = whole(accessor, "bufferView")) {
    const std::optional<std::span<const uint8_t>> bytes = buffers.view(*view);
    if (!bytes) return false;
    const uint64_t from = whole(accessor, "byteOffset", 0).value_or(0);
    const uint64_t step = viewStride(document, *view, element);
    for (uint64_t i = 0; i < count; ++i) std::memcpy(&out[i * stride], &(*bytes)[from + i * step], element);
  }
  if (!accessor.contains("sparse")) return true;
  const json& sparse = accessor["sparse"];
  const uint64_t entries = *whole(sparse, "count");
  const json& indices = sparse["indices"];
  const json& values = sparse["values"];
  const uint64_t indexSize = componentSize(*whole(indices, "componentType"));
  const uint64_t indexFrom = whole(indices, "byteOffset", 0).value_or(0);
  const uint64_t valueFrom = whole(values, "byteOffset", 0).value_or(0);
  const std::optional<std::span<const uint8_t>> indexBytes = buffers.view(*whole(indices, "bufferView"));
  const std::optional<std::span<const uint8_t>> valueBytes = buffers.view(*whole(values, "bufferView"));
  if (!indexBytes || !valueBytes) return false;
  for (uint64_t entry = 0; entry < entries; ++entry) {
    const uint64_t target = readUnsigned(&(*indexBytes)[indexFrom + entry * indexSize], indexSize);
    std::memcpy(&out[target * stride], &(*valueBytes)[valueFrom + entry * element], element);
  }
  return true;
}

}  // namespace

bool dracoCompressed(const json& primitive) {
  const auto extensions = primitive.find("extensions");
  return extensions != primitive.end() && extensions->is_object() && extensions->contains("KHR_draco_mesh_compression");
}

std::optional<std::string> materialiseAccessors(json& document, GlbBuffers& buffers, bool& changed) {
  json* accessors = document.contains("accessors") ? &document["accessors"] : nullptr;
  if (accessors == nullptr) return std::nullopt;
  for (const uint64_t index : loaderAccessors(document)) {
    if (index >= accessors->size()) continue;  // the loader refuses such a reference itself
    json& accessor = (*accessors)[index];
    if (accessor.contains("bufferView") && !accessor.contains("sparse")) continue;
    const std::string type = accessor["type"].get<std::string>();
    const uint64_t element = elementSize(*whole(accessor, "componentType"), type);
    // Vertex data starts every element on a 4-byte boundary; scalars (indices) stay packed.
    const uint64_t stride = type == "SCALAR" || element % 4 == 0 ? element : (element + 3) / 4 * 4;
    uint64_t size = 0;
    if (__builtin_mul_overflow(*whole(accessor, "count"), stride, &size) || !buffers.canAdd(size)) {
      return buffers.limitFault();
    }
    const GlbBuffers::AddedView added = buffers.addView(size, stride != element ? stride : 0);
    if (!writeElements(document, buffers, accessor, element, stride, added.bytes)) {
      return "accessor " + std::to_string(index) + " has data that cannot be read";
    }
    accessor.erase("sparse");
    accessor.erase("byteOffset");
    accessor["bufferView"] = added.index;
    changed = true;
  }
  return std::nullopt;
}

}  // namespace creator3d
