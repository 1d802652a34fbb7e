// Primitives made into what gltfio 1.9 and Filament 1.9 draw: vertex attributes of known
// semantics only, indices of an index type that name existing vertices, and points, lines or
// triangles (Filament 1.9 has no strips, loops or fans; the loader skipped such primitives).
#include "glb_fields.h"
#include "glb_geometry.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cctype>
#include <functional>
#include <string_view>

namespace creator3d {
namespace {

using nlohmann::json;

constexpr uint64_t kPoints = 0, kLines = 1, kLineLoop = 2, kLineStrip = 3, kTriangles = 4, kTriangleStrip = 5, kTriangleFan = 6;

std::string meshName(size_t mesh) { return "mesh " + std::to_string(mesh); }

// The semantics cgltf knows (the loader refuses the whole model for any other), and of colours,
// joints and weights only the first set: gltfio gives every set of them the engine's one
// attribute of its kind, and the engine panics for the vertex buffer left without one.
bool knownSemantic(std::string_view name) {
  if (name == "POSITION" || name == "NORMAL" || name == "TANGENT") return true;
  if (name == "COLOR_0" || name == "JOINTS_0" || name == "WEIGHTS_0") return true;
  constexpr std::string_view kSets = "TEXCOORD_";
  if (name.size() <= kSets.size() || name.substr(0, kSets.size()) != kSets) return false;
  for (const char c : name.substr(kSets.size())) {
    if (std::isdigit(static_cast<unsigned char>(c)) == 0) return false;
  }
  return true;
}

// The loader morphs positions, normals and tangents only, and refuses the model for any other.
bool morphable(std::string_view name) { return name == "POSITION" || name == "NORMAL" || name == "TANGENT"; }

bool dropSemantics(json& attributes, bool (*keep)(std::string_view)) {
  if (!attributes.is_object()) return false;
  bool dropped = false;
  for (auto entry = attributes.begin(); entry != attributes.end();) {
    if (keep(entry.key())) {
      ++entry;
    } else {
      entry = attributes.erase(entry);
      dropped = true;
    }
  }
  return dropped;
}

// A primitive's vertex numbers in drawing order: its indices, or 0, 1, 2... without them.
struct Sequence {
  uint64_t size = 0;
  std::function<uint64_t(uint64_t)> at;
};

// Indices are unsigned scalars read from their buffer view (written out by now).
std::optional<std::string> readIndices(const json& document, GlbBuffers& buffers, const json& primitive, size_t mesh,
                                       uint64_t vertices, Sequence& sequence) {
  if (!primitive.contains("indices")) {
    sequence = {vertices, [](uint64_t i) { return i; }};
    return std::nullopt;
  }
  const std::optional<uint64_t> index = whole(primitive, "indices");
  const json* accessors = objectsOf(document, "accessors");
  if (!index || accessors == nullptr || *index >= accessors->size()) {
    return meshName(mesh) + " names no accessor for its indices";
  }
  const json& accessor = (*accessors)[*index];
  const uint64_t componentType = *whole(accessor, "componentType");
  if (accessor["type"] != "SCALAR" || (componentType != 5121 && componentType != 5123 && componentType != 5125)) {
    return meshName(mesh) + " has indices of the wrong type";
  }
  const uint64_t size = componentSize(componentType);
  const uint64_t view = *whole(accessor, "bufferView");
  const uint64_t stride = whole(document["bufferViews"][view], "byteStride", 0).value_or(0);
  const uint64_t step = stride != 0 ? stride : size;
  const uint64_t from = whole(accessor, "byteOffset", 0).value_or(0);
  const uint64_t count = *whole(accessor, "count");
  const std::optional<std::span<const uint8_t>> bytes = buffers.view(view);
  if (!bytes) return meshName(mesh) + " has indices that cannot be read";
  const uint8_t* data = bytes->data() + from;
  for (uint64_t i = 0; i < count; ++i) {
    if (readUnsigned(data + i * step, size) >= vertices) return meshName(mesh) + " has an index past its vertices";
  }
  sequence = {count, [data, step, size](uint64_t i) { return readUnsigned(data + i * step, size); }};
  return std::nullopt;
}

// The list a strip, loop or fan stands for, each index written by put.
template <class Put>
void listOf(uint64_t mode, const Sequence& in, Put put) {
  const uint64_t n = in.size;
  if (mode == kLineStrip || mode == kLineLoop) {
    for (uint64_t i = 0; i + 1 < n; ++i) {
      put(in.at(i));
      put(in.at(i + 1));
    }
    if (mode == kLineLoop && n >= 2) {
      put(in.at(n - 1));
      put(in.at(0));
    }
  } else {
    for (uint64_t i = 0; i + 2 < n; ++i) {
      if (mode == kTriangleFan) {
        put(in.at(i + 1));
        put(in.at(i + 2));
        put(in.at(0));
      } else {
        // Every other triangle of a strip turns back to keep the winding.
        put(in.at(i));
        put(in.at(i + 1 + i % 2));
        put(in.at(i + 2 - i % 2));
      }
    }
  }
}

uint64_t listLength(uint64_t mode, uint64_t n) {
  if (mode == kLineStrip) return n < 2 ? 0 : 2 * (n - 1);
  if (mode == kLineLoop) return n < 2 ? 0 : 2 * n;
  return n < 3 ? 0 : 3 * (n - 2);
}

// Indices the engine's tangent job needs: it reads them as triangles and ends the process
// without a whole one. Lists of points or a line shorter than that get the last index again,
// which draws nothing more (a point twice, a line's spare index).
constexpr uint64_t kLeastIndices = 3;

// New indices for the primitive in the list mode: `length` written by write(put), at least
// kLeastIndices with the last repeated.
template <class Write>
std::optional<std::string> writeIndices(json& document, GlbBuffers& buffers, json& primitive, uint64_t listMode,
                                        uint64_t vertices, uint64_t length, Write write) {
  const uint64_t count = std::max(length, kLeastIndices);
  const bool shortIndices = vertices <= 0xFFFF;
  const uint64_t indexSize = shortIndices ? 2 : 4;
  if (!buffers.canAdd(count * indexSize)) return buffers.limitFault();
  const GlbBuffers::AddedView added = buffers.addView(count * indexSize);
  uint8_t* at = added.bytes.data();
  uint64_t last = 0;
  const auto put = [&at, &last, indexSize](uint64_t index) {
    for (uint64_t b = 0; b < indexSize; ++b) *at++ = static_cast<uint8_t>(index >> (8 * b));
    last = index;
  };
  write(put);
  for (uint64_t i = length; i < count; ++i) put(last);
  json& accessors = document["accessors"];
  accessors.push_back({{"bufferView", added.index},
                       {"componentType", uint64_t{shortIndices ? 5123u : 5125u}},
                       {"count", count},
                       {"type", "SCALAR"}});
  primitive["mode"] = listMode;
  primitive["indices"] = accessors.size() - 1;
  return std::nullopt;
}

// A strip, loop or fan becomes a list with new indices (one with something to draw).
std::optional<std::string> makeList(json& document, GlbBuffers& buffers, json& primitive, uint64_t mode,
                                    uint64_t vertices, const Sequence& sequence) {
  const uint64_t listMode = mode == kTriangleStrip || mode == kTriangleFan ? kTriangles : kLines;
  return writeIndices(document, buffers, primitive, listMode, vertices, listLength(mode, sequence.size),
                      [&](auto put) { listOf(mode, sequence, put); });
}

// Points or lines with fewer indices (or vertices) than kLeastIndices get indices of that many.
std::optional<std::string> padShortList(json& document, GlbBuffers& buffers, json& primitive, uint64_t mode,
                                        uint64_t vertices, const Sequence& sequence, bool& changed) {
  if ((mode != kPoints && mode != kLines) || sequence.size >= kLeastIndices) return std::nullopt;
  changed = true;
  return writeIndices(document, buffers, primitive, mode, vertices, sequence.size, [&](auto put) {
    for (uint64_t i = 0; i < sequence.size; ++i) put(sequence.at(i));
  });
}

// Indices or vertices a primitive of the mode needs to draw anything once made a list.
uint64_t drawnNeeded(uint64_t mode) {
  if (mode == kPoints) return 1;
  if (mode == kLines || mode == kLineStrip || mode == kLineLoop) return 2;
  return 3;
}

uint64_t vertexCount(const json& document, const json& primitive) {
  if (!primitive.contains("attributes") || primitive["attributes"].empty()) return 0;
  const uint64_t first = primitive["attributes"].begin()->get<uint64_t>();
  return *whole(document["accessors"][first], "count");
}

}  // namespace

std::optional<std::string> repairGeometry(json& document, GlbBuffers& buffers, bool& changed,
                                          size_t& droppedPrimitives) {
  if (!document.contains("meshes")) return materialiseAccessors(document, buffers, changed);
  json& meshes = document["meshes"];
  for (json& mesh : meshes) {
    if (!mesh.contains("primitives")) continue;
    for (json& primitive : mesh["primitives"]) {
      if (primitive.contains("attributes") && dropSemantics(primitive["attributes"], knownSemantic)) changed = true;
      if (!primitive.contains("targets")) continue;
      for (json& target : primitive["targets"]) {
        if (dropSemantics(target, morphable)) changed = true;
      }
    }
  }
  if (auto fault = materialiseAccessors(document, buffers, changed)) return fault;
  for (size_t m = 0; m < meshes.size(); ++m) {
    if (!meshes[m].contains("primitives")) continue;
    json& primitives = meshes[m]["primitives"];
    const bool hadPrimitives = !primitives.empty();
    for (auto at = primitives.begin(); at != primitives.end();) {
      json& primitive = *at;
      if (dracoCompressed(primitive)) {
        ++at;
        continue;
      }
      const std::optional<uint64_t> mode = whole(primitive, "mode", kTriangles);
      if (!mode || *mode > kTriangleFan) return meshName(m) + " has an unknown primitive mode";
      const uint64_t vertices = vertexCount(document, primitive);
      Sequence sequence;
      if (auto fault = readIndices(document, buffers, primitive, m, vertices, sequence)) return fault;
      // Those without attributes are left to the loader, which refuses them.
      if (!primitive.contains("attributes") || primitive["attributes"].empty()) {
        ++at;
        continue;
      }
      // The engine's tangent job ends the process for a primitive without a whole point, line
      // or triangle to draw.
      const bool list = *mode == kPoints || *mode == kLines || *mode == kTriangles;
      const uint64_t drawn = list ? sequence.size : listLength(*mode, sequence.size);
      if (drawn < drawnNeeded(*mode)) {
        at = primitives.erase(at);
        ++droppedPrimitives;
        changed = true;
        continue;
      }
      if (list) {
        if (auto fault = padShortList(document, buffers, primitive, *mode, vertices, sequence, changed)) return fault;
      } else {
        if (auto fault = makeList(document, buffers, primitive, *mode, vertices, sequence)) return fault;
        changed = true;
      }
      ++at;
    }
    if (hadPrimitives && primitives.empty()) return meshName(m) + " has no primitive with enough points to draw";
  }
  return std::nullopt;
}

}  // namespace creator3d
