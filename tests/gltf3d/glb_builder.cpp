/*
 * Builds small GLB files and PNG images in memory for glTF loading tests. build() turns a Model
 * into a glTF document: vertex, UV, image, animation and index data go through one Bin, which
 * packs them into the binary chunk and records a buffer view and accessor for each. The document's
 * bufferViews and accessors are copied from the Bin only after every blob has been added, and
 * Model::edit sees the finished document just before it is serialised. png() writes uncompressed
 * PNGs by hand, using the crc32 and big-endian helpers. withJsonText() swaps the JSON chunk of an
 * existing GLB while keeping its binary chunk.
 */
#include "glb_builder.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstring>

namespace gltf_fixture {
namespace {

using nlohmann::json;

// Reflected CRC-32 with polynomial 0xEDB88320. The crc is inverted on entry and exit, so passing
// an earlier result as crc carries the checksum on across several calls.
uint32_t crc32(const uint8_t* data, size_t size, uint32_t crc = 0) {
  crc = ~crc;
  for (size_t i = 0; i < size; ++i) {
    crc ^= data[i];
    // 0u - (crc & 1u) is all ones when the low bit is set and zero otherwise, so the polynomial is
    // XORed in only after shifting out a 1 bit, with no branch.
    for (int k = 0; k < 8; ++k) crc = (crc >> 1) ^ (0xEDB88320u & (0u - (crc & 1u)));
  }
  return ~crc;
}

void putU32BE(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void putU32LE(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The length field counts only the data, but the CRC covers the four type bytes and the data. That
// is why the type and data are first joined into body.
void pngChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& data) {
  putU32BE(out, static_cast<uint32_t>(data.size()));
  std::vector<uint8_t> body(type, type + 4);
  body.insert(body.end(), data.begin(), data.end());
  out.insert(out.end(), body.begin(), body.end());
  putU32BE(out, crc32(body.data(), body.size()));
}

// Binary data appended to the BIN chunk, 4-byte aligned, with its buffer view.
struct Bin {
  std::vector<uint8_t> bytes;
  json views = json::array();
  json accessors = json::array();

  // Pads the blob to a multiple of 4 before each insert, so every view starts 4-aligned. Returns
  // the new view's index, which accessors and images refer to.
  size_t view(const void* data, size_t size) {
    while (bytes.size() % 4 != 0) bytes.push_back(0);
    const size_t offset = bytes.size();
    bytes.insert(bytes.end(), static_cast<const uint8_t*>(data), static_cast<const uint8_t*>(data) + size);
    views.push_back({{"buffer", 0}, {"byteOffset", offset}, {"byteLength", size}});
    return views.size() - 1;
  }
  // count is the number of elements, not floats: nine floats of type VEC3 give a count of 3. 5126
  // is glTF's float component type. min and max are written only when they are given.
  size_t floats(const std::vector<float>& values, const char* type, size_t count, json min = nullptr,
                json max = nullptr) {
    json accessor = {{"bufferView", view(values.data(), values.size() * 4)},
                     {"componentType", 5126},
                     {"count", count},
                     {"type", type}};
    if (!min.is_null()) accessor["min"] = min;
    if (!max.is_null()) accessor["max"] = max;
    accessors.push_back(accessor);
    return accessors.size() - 1;
  }
};

// A 16 x 16 white baseline JPEG (quality 90, optimised Huffman tables), as libjpeg writes it.
std::vector<uint8_t> whiteJpeg() {
  return {
    0xFF, 0xD8, 0xFF, 0xE0, 0x00, 0x10, 0x4A, 0x46, 0x49, 0x46, 0x00, 0x01, 0x01, 0x00, 0x00, 0x01,
    0x00, 0x01, 0x00, 0x00, 0xFF, 0xDB, 0x00, 0x43, 0x00, 0x03, 0x02, 0x02, 0x03, 0x02, 0x02, 0x03,
    0x03, 0x03, 0x03, 0x04, 0x03, 0x03, 0x04, 0x05, 0x08, 0x05, 0x05, 0x04, 0x04, 0x05, 0x0A, 0x07,
    0x07, 0x06, 0x08, 0x0C, 0x0A, 0x0C, 0x0C, 0x0B, 0x0A, 0x0B, 0x0B, 0x0D, 0x0E, 0x12, 0x10, 0x0D,
    0x0E, 0x11, 0x0E, 0x0B, 0x0B, 0x10, 0x16, 0x10, 0x11, 0x13, 0x14, 0x15, 0x15, 0x15, 0x0C, 0x0F,
    0x17, 0x18, 0x16, 0x14, 0x18, 0x12, 0x14, 0x15, 0x14, 0xFF, 0xDB, 0x00, 0x43, 0x01, 0x03, 0x04,
    0x04, 0x05, 0x04, 0x05, 0x09, 0x05, 0x05, 0x09, 0x14, 0x0D, 0x0B, 0x0D, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14,
    0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0x14, 0xFF, 0xC0,
    0x00, 0x11, 0x08, 0x00, 0x10, 0x00, 0x10, 0x03, 0x01, 0x22, 0x00, 0x02, 0x11, 0x01, 0x03, 0x11,
    0x01, 0xFF, 0xC4, 0x00, 0x15, 0x00, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x09, 0xFF, 0xC4, 0x00, 0x14, 0x10, 0x01, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xC4,
    0x00, 0x14, 0x01, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0xFF, 0xC4, 0x00, 0x14, 0x11, 0x01, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00,
    0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF, 0xDA, 0x00, 0x0C, 0x03, 0x01,
    0x00, 0x02, 0x11, 0x03, 0x11, 0x00, 0x3F, 0x00, 0xAA, 0x60, 0x03, 0xFF, 0xD9};
}

// Ktx2 keeps only the 12-byte identifier and fills the rest out to 256 bytes with 7. Kinds without
// an embedded image fall through to an empty vector.
std::vector<uint8_t> imageBytes(Image kind, int side) {
  switch (kind) {
    case Image::Png:
      return png(255, 255, 255, side);
    case Image::Jpeg:
      return whiteJpeg();
    case Image::Ktx2: {
      std::vector<uint8_t> bytes = {0xAB, 'K', 'T', 'X', ' ', '2', '0', 0xBB, '\r', '\n', 0x1A, '\n'};
      bytes.resize(256, 7);
      return bytes;
    }
    case Image::BrokenPng: {
      std::vector<uint8_t> bytes = png(255, 255, 255, 16);
      bytes.resize(bytes.size() / 2);  // a valid header, the pixel data cut
      return bytes;
    }
    default:
      return {};
  }
}

}  // namespace

// Each row is a filter byte of 0 followed by side × 3 RGB bytes. For side 16 that is 16 × 49 = 784
// raw bytes.
std::vector<uint8_t> png(uint8_t r, uint8_t g, uint8_t b, int side) {
  std::vector<uint8_t> raw;
  for (int y = 0; y < side; ++y) {
    raw.push_back(0);  // no filter
    for (int x = 0; x < side; ++x) raw.insert(raw.end(), {r, g, b});
  }
  // zlib: stored (uncompressed) deflate blocks.
  std::vector<uint8_t> z = {0x78, 0x01};
  size_t at = 0;
  // Stored blocks hold at most 65535 bytes. For side 256, 196864 raw bytes make three full blocks
  // and a last block of 259. The do-while writes one empty final block even when raw is empty.
  do {
    const size_t n = std::min<size_t>(raw.size() - at, 65535);
    const bool last = at + n == raw.size();
    // Header byte 1 marks the final stored block, and 0 marks the others. It is followed by LEN
    // and its complement NLEN, both little-endian.
    z.push_back(last ? 1 : 0);
    z.push_back(static_cast<uint8_t>(n));
    z.push_back(static_cast<uint8_t>(n >> 8));
    z.push_back(static_cast<uint8_t>(~n));
    z.push_back(static_cast<uint8_t>(~n >> 8));
    z.insert(z.end(), raw.begin() + static_cast<long>(at), raw.begin() + static_cast<long>(at + n));
    at += n;
  } while (at < raw.size());
  // Adler-32 of the uncompressed data, modulo 65521. It is written big-endian with the running sum
  // in the high half.
  uint32_t a = 1, bsum = 0;
  for (uint8_t v : raw) {
    a = (a + v) % 65521;
    bsum = (bsum + a) % 65521;
  }
  putU32BE(z, (bsum << 16) | a);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  std::vector<uint8_t> header;
  putU32BE(header, static_cast<uint32_t>(side));
  putU32BE(header, static_cast<uint32_t>(side));
  header.insert(header.end(), {8, 2, 0, 0, 0});  // 8-bit RGB
  pngChunk(out, "IHDR", header);
  pngChunk(out, "IDAT", z);
  pngChunk(out, "IEND", {});
  return out;
}

std::vector<uint8_t> build(const Model& model) {
  Bin bin;
  json doc = {{"asset", {{"version", "2.0"}}}, {"scene", 0}};
  // The triangle, facing +z, around the node's origin; padding triangles far behind it.
  std::vector<float> positions = model.positions;
  if (positions.empty()) positions = {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0, 0.5f, 0};
  // Tiny padding triangles sit between z = -50 and -59.99. z steps by 0.01 and repeats every 1000
  // triangles: triangle 1234 lies at z = -52.34.
  for (size_t i = 0; i < model.extraTriangles; ++i) {
    const float z = -50.0f - static_cast<float>(i % 1000) * 0.01f;
    positions.insert(positions.end(), {0, 0, z, 0.01f, 0, z, 0, 0.01f, z});
  }
  std::vector<float> uvs;
  // Every vertex gets the same UV (0.5, 0.5), so a texture is sampled at its centre.
  for (size_t i = 0; i < positions.size() / 3; ++i) uvs.insert(uvs.end(), {0.5f, 0.5f});
  const size_t vertexCount = positions.size() / 3;
  // boundsShift moves only the declared min and max along x, never the vertex data. With padding,
  // the default low z of -60 encloses every padding triangle.
  const float shift = model.boundsShift;
  const double back = model.extraTriangles != 0 ? -60 : 0;
  json low = {-0.5 + shift, -0.5, back}, high = {0.5 + shift, 0.5, 0};
  // With caller-given positions, the bounds are the true per-axis extremes over all vertices,
  // padding included, with x still shifted.
  if (!model.positions.empty()) {
    for (size_t axis = 0; axis < 3; ++axis) {
      float lowest = positions[axis], highest = positions[axis];
      for (size_t i = axis; i < positions.size(); i += 3) {
        lowest = std::min(lowest, positions[i]);
        highest = std::max(highest, positions[i]);
      }
      low[axis] = lowest + (axis == 0 ? shift : 0);
      high[axis] = highest + (axis == 0 ? shift : 0);
    }
  }
  const size_t position = bin.floats(positions, "VEC3", vertexCount, low, high);
  const size_t uv = bin.floats(uvs, "VEC2", vertexCount);
  json material = {{"pbrMetallicRoughness",
                    {{"baseColorFactor", {model.colour[0], model.colour[1], model.colour[2], model.colour[3]}}}},
                   {"extensions", {{"KHR_materials_unlit", json::object()}}}};
  json extensionsUsed = {"KHR_materials_unlit"};
  if (model.image != Image::None) {
    json image;
    // ExternalUri names a file instead of embedding bytes. Every other kind goes into the binary
    // chunk with a MIME type chosen from its kind.
    if (model.image == Image::ExternalUri) {
      image = {{"uri", "texture.png"}};
    } else {
      const std::vector<uint8_t> bytes = imageBytes(model.image, model.imageSide);
      image = {{"bufferView", bin.view(bytes.data(), bytes.size())},
               {"mimeType", model.image == Image::Ktx2 ? "image/ktx2" : model.image == Image::Jpeg ? "image/jpeg" : "image/png"}};
    }
    doc["images"] = {image};
    // A KTX2 image is reachable only through the KHR_texture_basisu extension on the texture,
    // which is also declared both used and required.
    if (model.image == Image::Ktx2) {
      doc["textures"] = {{{"extensions", {{"KHR_texture_basisu", {{"source", 0}}}}}}};
      extensionsUsed.push_back("KHR_texture_basisu");
      doc["extensionsRequired"] = {"KHR_texture_basisu"};
    } else {
      doc["textures"] = {{{"source", 0}}};
    }
    material["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
  }
  doc["extensionsUsed"] = extensionsUsed;
  doc["materials"] = {material};
  json primitive = {{"attributes", {{"POSITION", position}, {"TEXCOORD_0", uv}}}, {"material", 0}};
  if (model.mode) primitive["mode"] = *model.mode;
  json mesh = {{"primitives", json::array({primitive})}};
  doc["meshes"] = json::array({mesh});
  json nodes = json::array();
  // The nodes form a chain in which each node is the child of the one before it, and only the root
  // carries the mesh. For 3 nodes: 0 → 1 → 2.
  for (int i = 0; i < model.nodes; ++i) {
    json node = {{"name", "node" + std::to_string(i)}};
    if (i == 0) node["mesh"] = 0;
    if (i + 1 < model.nodes) node["children"] = {i + 1};
    nodes.push_back(node);
  }
  doc["nodes"] = nodes;
  doc["scenes"] = {{{"nodes", {0}}}};
  json animations = json::array();
  // Each animation shares one time accessor, from 0 to duration. The root node's translation moves
  // along x from 0 to duration, and every other node moves along y.
  for (const Animation& animation : model.animations) {
    const float d = animation.duration;
    const size_t input = bin.floats({0, d}, "SCALAR", 2, {0}, {d});
    const size_t along = bin.floats({0, 0, 0, d, 0, 0}, "VEC3", 2);
    const size_t up = bin.floats({0, 0, 0, 0, d, 0}, "VEC3", 2);
    json samplers = {{{"input", input}, {"output", along}, {"interpolation", "LINEAR"}},
                     {{"input", input}, {"output", up}, {"interpolation", "LINEAR"}}};
    json channels = json::array();
    for (int node = 0; node < model.nodes; ++node) {
      channels.push_back({{"sampler", node == 0 ? 0 : 1}, {"target", {{"node", node}, {"path", "translation"}}}});
    }
    animations.push_back({{"name", animation.name}, {"samplers", samplers}, {"channels", channels}});
  }
  if (!animations.empty()) doc["animations"] = animations;
  // Indices are unsigned 32-bit (5125). They are added after everything else, so their view and
  // accessor come last.
  if (!model.indices.empty()) {
    bin.accessors.push_back({{"bufferView", bin.view(model.indices.data(), model.indices.size() * 4)},
                             {"componentType", 5125},
                             {"count", model.indices.size()},
                             {"type", "SCALAR"}});
    doc["meshes"][0]["primitives"][0]["indices"] = bin.accessors.size() - 1;
  }
  // Copied only here, after the last view and accessor have been added. An earlier copy would miss
  // later entries.
  doc["bufferViews"] = bin.views;
  doc["accessors"] = bin.accessors;
  while (bin.bytes.size() % 4 != 0) bin.bytes.push_back(0);
  json buffer = {{"byteLength", bin.bytes.size()}};
  doc["buffers"] = {buffer};
  // The second buffer declares an external file of 4 bytes, and no view refers to it.
  if (model.externalBuffer) doc["buffers"].push_back({{"byteLength", 4}, {"uri", "outside.bin"}});

  // Runs on the complete document, so a test can change or remove anything build() wrote.
  if (model.edit) model.edit(doc);

  std::string text = doc.dump();
  if (model.extrasNesting > 0) {
    const auto depth = static_cast<size_t>(model.extrasNesting);
    // Inserted right after the opening brace, with a trailing comma that relies on the document
    // having other keys. A depth of 3 gives "extras":[[[]]],.
    text.insert(1, "\"extras\":" + std::string(depth, '[') + std::string(depth, ']') + ",");
  }
  while (text.size() % 4 != 0) text.push_back(' ');
  std::vector<uint8_t> out;
  putU32LE(out, 0x46546C67);
  putU32LE(out, 2);
  // The header's total is the 12-byte header, plus 8 bytes of chunk header and the padded JSON,
  // plus 8 bytes of chunk header and the binary data. The binary chunk is written even when it is
  // empty.
  putU32LE(out, static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.bytes.size()));
  putU32LE(out, static_cast<uint32_t>(text.size()));
  putU32LE(out, 0x4E4F534A);
  out.insert(out.end(), text.begin(), text.end());
  putU32LE(out, static_cast<uint32_t>(bin.bytes.size()));
  putU32LE(out, 0x004E4942);
  out.insert(out.end(), bin.bytes.begin(), bin.bytes.end());
  return out;
}

// Expects a GLB whose first chunk is JSON. The text is padded with spaces, which JSON ignores, to
// keep the chunk 4-aligned.
std::vector<uint8_t> withJsonText(const std::vector<uint8_t>& glb, std::string text) {
  while (text.size() % 4 != 0) text.push_back(' ');
  uint32_t oldLength = 0;
  std::memcpy(&oldLength, &glb[12], 4);
  std::vector<uint8_t> out(glb.begin(), glb.begin() + 12);
  putU32LE(out, static_cast<uint32_t>(text.size()));
  putU32LE(out, 0x4E4F534A);
  out.insert(out.end(), text.begin(), text.end());
  // Everything after the old JSON chunk, starting at byte 20 + oldLength, is kept unchanged,
  // binary chunk included. The total length at byte 8 is then rewritten.
  out.insert(out.end(), glb.begin() + 20 + oldLength, glb.end());
  const auto total = static_cast<uint32_t>(out.size());
  std::memcpy(&out[8], &total, 4);
  return out;
}

}  // namespace gltf_fixture
