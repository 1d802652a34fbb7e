#include "glb_hostile.h"

#include "glb_damage.h"

#include <nlohmann/json.hpp>
#include <zlib.h>

#include <cstring>
#include <functional>
#include <random>

namespace gltf_fixture {
namespace {

using nlohmann::json;

// Keys under this prefix are written out spelled with an escape; they sort after every plain key,
// so a JSON parser keeping the last of two equal keys reads them.
const std::string kEscaped = "~escaped~";

// Little-endian read of four bytes, the byte order GLB uses; the caller must make sure four bytes
// exist.
uint32_t readU32(const uint8_t* at) {
  return uint32_t{at[0]} | uint32_t{at[1]} << 8 | uint32_t{at[2]} << 16 | uint32_t{at[3]} << 24;
}
void putU32LE(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 0; s < 32; s += 8) out.push_back(static_cast<uint8_t>(v >> s));
}
void putU32BE(std::vector<uint8_t>& out, uint32_t v) {
  for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The 12-byte GLB header is followed by the JSON chunk's length at offset 12 and its type at 16,
// so the text starts at 20. Exactly `length` bytes are parsed, and any trailing pad spaces are
// plain JSON whitespace. The first chunk is taken to be JSON, and no bounds are checked.
json documentOf(const std::vector<uint8_t>& glb) {
  const uint32_t length = readU32(&glb[12]);
  return json::parse(glb.begin() + 20, glb.begin() + 20 + length);
}

// The BIN chunk header sits right after the JSON text, with its length at `at` and its data 8
// bytes on. For example, JSON of length 100 puts the header at 120 and the data at 128 onward. A
// BIN chunk must be present.
std::vector<uint8_t> binOf(const std::vector<uint8_t>& glb) {
  const size_t at = 20 + readU32(&glb[12]);
  return {glb.begin() + static_cast<long>(at) + 8, glb.begin() + static_cast<long>(at + 8 + readU32(&glb[at]))};
}

// GLB needs both chunks 4-byte aligned, so the JSON is padded with spaces and BIN with zeros
// before the lengths are taken. The total is 12 + 8 + text + 8 + bin: text of 10 → 12 and bin of 5
// → 8 give 48. A BIN chunk is written even when it is empty.
std::vector<uint8_t> glbOf(std::string text, std::vector<uint8_t> bin) {
  while (text.size() % 4 != 0) text.push_back(' ');
  while (bin.size() % 4 != 0) bin.push_back(0);
  std::vector<uint8_t> out;
  // Header: the GLB magic, version 2, then the padded total length.
  putU32LE(out, 0x46546C67);
  putU32LE(out, 2);
  putU32LE(out, static_cast<uint32_t>(12 + 8 + text.size() + 8 + bin.size()));
  // JSON chunk header: byte length, then chunk type.
  putU32LE(out, static_cast<uint32_t>(text.size()));
  putU32LE(out, 0x4E4F534A);
  out.insert(out.end(), text.begin(), text.end());
  // BIN chunk header, same layout as the JSON one.
  putU32LE(out, static_cast<uint32_t>(bin.size()));
  putU32LE(out, 0x004E4942);
  out.insert(out.end(), bin.begin(), bin.end());
  return out;
}

// The document's text with each key under kEscaped spelled with its first letter as \u00XX.
std::string withEscapes(const json& document) {
  // dump() writes object keys in sorted order, which is what puts each escaped key after its plain
  // twin.
  std::string text = document.dump();
  const std::string marker = "\"" + kEscaped;
  for (size_t at = text.find(marker); at != std::string::npos; at = text.find(marker, at)) {
    const char first = text[at + marker.size()];
    char spelled[8];
    // Six characters and a terminator fit the 8-byte buffer.
    std::snprintf(spelled, sizeof spelled, "\\u%04x", static_cast<unsigned char>(first));
    text.replace(at + 1, kEscaped.size() + 1, spelled);
  }
  return text;
}

// The model built, then its document edited so: `edit` may put keys under kEscaped.
std::vector<uint8_t> escaped(const Model& model, const std::function<void(json&)>& edit) {
  // Only the JSON is rewritten; the BIN chunk is carried over byte for byte, so edits that move
  // data must stay within it.
  const std::vector<uint8_t> glb = build(model);
  json document = documentOf(glb);
  edit(document);
  return glbOf(withEscapes(document), binOf(glb));
}

// object[key] becomes `lie`, with the value it had under the escaped spelling after it; or the
// other way round with `lieEscaped`.
void lie(json& object, const std::string& key, json value, bool lieEscaped = false) {
  // A missing key counts as honest null. By default the plain key gets the lie and the escaped
  // copy, read last, keeps the honest value; with lieEscaped the plain key is left alone and the
  // lie goes under the escaped spelling.
  json honest = object.contains(key) ? object[key] : json();
  if (lieEscaped) {
    object[kEscaped + key] = std::move(value);
  } else {
    object[kEscaped + key] = std::move(honest);
    object[key] = std::move(value);
  }
}

// Standard base64 alphabet with '=' padding, three bytes to four digits. A final lone byte gives
// two digits and "=="; two bytes give three digits and "="; empty input gives an empty string.
std::string base64(const std::vector<uint8_t>& bytes) {
  static const char* digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string out;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    uint32_t n = uint32_t{bytes[i]} << 16;
    if (i + 1 < bytes.size()) n |= uint32_t{bytes[i + 1]} << 8;
    if (i + 2 < bytes.size()) n |= bytes[i + 2];
    out += digits[n >> 18 & 63];
    out += digits[n >> 12 & 63];
    out += i + 1 < bytes.size() ? digits[n >> 6 & 63] : '=';
    out += i + 2 < bytes.size() ? digits[n & 63] : '=';
  }
  return out;
}

// A material that is not unlit: the loader's tangent job runs for its primitives.
void lit(json& document) {
  document["materials"][0].erase("extensions");
  document.erase("extensionsUsed");
}

// Returns a reference, so writes go into the document; callers that copy it into a local json edit
// only the copy.
json& firstPrimitive(json& document) { return document["meshes"][0]["primitives"][0]; }

const Model kWalking = {.nodes = 2, .animations = {{"Walk", 1}}};
const Model kIndexed = {.indices = {0, 1, 2}};
const Model kTextured = {.image = Image::Png};

// The bytes of the data URI buffer standing for a model's BIN chunk.
std::string binUri(const Model& model) {
  // A buffer with this uri holds the same bytes as a default model's own BIN chunk, giving a uri
  // lie an honest counterpart that still loads.
  return "data:application/octet-stream;base64," + base64(binOf(build(model)));
}

}  // namespace

// One-colour greyscale PNG. Each row is a filter byte 0 followed by `side` bytes of `level`, so
// side 4096 gives 4096 × 4097 = 16,781,312 raw bytes, which zlib at level 9 shrinks to a tiny
// IDAT. The file is small but decodes large.
std::vector<uint8_t> compressedPng(int side, uint8_t level) {
  std::vector<uint8_t> raw;
  raw.reserve(static_cast<size_t>(side) * (static_cast<size_t>(side) + 1));
  for (int y = 0; y < side; ++y) {
    raw.push_back(0);
    raw.insert(raw.end(), static_cast<size_t>(side), level);
  }
  // compressBound is the worst case; compress2 writes the real size back into `size`, and the
  // vector is then cut to it.
  uLongf size = compressBound(raw.size());
  std::vector<uint8_t> z(size);
  compress2(z.data(), &size, raw.data(), raw.size(), 9);
  z.resize(size);
  std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A};
  // A PNG chunk is its length (big-endian, data only), type, data, then a CRC-32 over type and
  // data together.
  const auto chunk = [&out](const char* type, const std::vector<uint8_t>& data) {
    putU32BE(out, static_cast<uint32_t>(data.size()));
    std::vector<uint8_t> body(type, type + 4);
    body.insert(body.end(), data.begin(), data.end());
    out.insert(out.end(), body.begin(), body.end());
    putU32BE(out, static_cast<uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
  };
  std::vector<uint8_t> header;
  putU32BE(header, static_cast<uint32_t>(side));
  putU32BE(header, static_cast<uint32_t>(side));
  // Bit depth 8, colour type 0 (greyscale), then compression, filter and interlace methods all 0.
  header.insert(header.end(), {8, 0, 0, 0, 0});  // 8-bit grey
  chunk("IHDR", header);
  chunk("IDAT", z);
  chunk("IEND", {});
  return out;
}

namespace {

// The model with these images in its BIN chunk, named `names` times in turn, the first one the
// texture of its material.
std::vector<uint8_t> withImages(const std::vector<std::vector<uint8_t>>& images, int names) {
  // Each image is appended to BIN on a 4-byte boundary and given a new buffer view after the
  // existing ones. Image entries then cycle through those views: 3 images with 5 names use views
  // v0, v1, v2, v0, v1. `images` must not be empty when names > 0, or the modulo divides by zero.
  // Any existing images and textures are replaced, and only image 0 is textured.
  const std::vector<uint8_t> glb = build({});
  json document = documentOf(glb);
  std::vector<uint8_t> bin = binOf(glb);
  std::vector<size_t> views;
  for (const std::vector<uint8_t>& image : images) {
    while (bin.size() % 4 != 0) bin.push_back(0);
    document["bufferViews"].push_back({{"buffer", 0}, {"byteOffset", bin.size()}, {"byteLength", image.size()}});
    views.push_back(document["bufferViews"].size() - 1);
    bin.insert(bin.end(), image.begin(), image.end());
  }
  while (bin.size() % 4 != 0) bin.push_back(0);
  // Set to the padded size, which glbOf then keeps unchanged because it is already aligned.
  document["buffers"][0]["byteLength"] = bin.size();
  document["images"] = json::array();
  for (int i = 0; i < names; ++i) {
    document["images"].push_back({{"bufferView", views[static_cast<size_t>(i) % views.size()]}, {"mimeType", "image/png"}});
  }
  document["textures"] = {{{"source", 0}}};
  document["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"] = {{"index", 0}};
  return glbOf(document.dump(), bin);
}

}  // namespace

// With `distinct`, each name gets its own 4096-pixel PNG with a different grey level; otherwise
// all names share one PNG.
std::vector<uint8_t> oneImageNamedManyTimes(int names, bool distinct) {
  std::vector<std::vector<uint8_t>> images;
  for (int i = 0; i < (distinct ? names : 1); ++i) images.push_back(compressedPng(4096, static_cast<uint8_t>(40 + i)));
  return withImages(images, names);
}

std::vector<HostileFile> escapedKeyModels(const std::filesystem::path& outsideFile) {
  const std::string outside = outsideFile.string();
  return {
      {"an accessor's count", escaped({}, [](json& d) { lie(d["accessors"][0], "count", 4000000); }), "", ""},
      {"an index accessor's component type",
       escaped(kIndexed,
               [](json& d) {
                 // Honest: the twelve bytes of the indices read one by one (all below 3).
                 json& indices = d["accessors"].back();
                 // The honest values; lie then puts 5125 in the plain spelling and keeps 5121,
                 // read one byte per index, under the escaped one.
                 indices["count"] = 12;
                 indices["componentType"] = 5121;
                 lie(indices, "componentType", 5125);
               }),
       "", ""},
      {"a texture coordinate set",
       escaped(kTextured,
               [](json& d) {
                 json& texture = d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"];
                 texture["texCoord"] = 0;
                 // The honest texCoord 0 ends up in the escaped copy, and the plain key claims set
                 // 9.
                 lie(texture, "texCoord", 9);
               }),
       "", ""},
      {"an animation input's buffer view", escaped(kWalking, [](json& d) { lie(d["accessors"][2], "bufferView", -1); }),
       "", ""},
      {"a buffer's URI",
       escaped({},
               [&outside](json& d) {
                 // Honest: an embedded copy of the BIN bytes. The plain key instead names a file
                 // outside the model.
                 d["buffers"][0]["uri"] = binUri({});
                 lie(d["buffers"][0], "uri", outside);
               }),
       "", ""},
  };
}

std::vector<HostileFile> shortPrimitiveModels() {
  // `more` is captured by value, so the edit stays valid after the lambda returns. It runs after
  // lit, on the already-lit document.
  const auto litModel = [](Model model, std::function<void(json&)> more = nullptr) {
    model.edit = [more](json& d) {
      lit(d);
      if (more) more(d);
    };
    return build(model);
  };
  // The expected text when mesh 0 is left with nothing drawable.
  const std::string nothing = "mesh 0 has no primitive with enough points to draw";
  return {
      {"a single point", litModel({.positions = {0, 0, 0}, .mode = 0}), "", ""},
      {"a two-index strip", litModel({.mode = 5, .indices = {0, 1}}), nothing, ""},
      {"a one-vertex loop", litModel({.positions = {0, 0, 0}, .mode = 2}), nothing, ""},
      {"a two-index strip beside a triangle",
       litModel({.mode = 5, .indices = {0, 1}},
                [](json& d) {
                  // A copy of the strip with mode and indices removed falls back to glTF's default
                  // triangles over all positions, so the mesh keeps one drawable primitive and the
                  // strip alone is dropped.
                  json triangle = firstPrimitive(d);
                  triangle.erase("mode");
                  triangle.erase("indices");
                  d["meshes"][0]["primitives"].push_back(triangle);
                }),
       "", "[GLB] 1 primitive with too few points to draw dropped"},
      {"a line of two vertices", litModel({.positions = {-0.5f, 0, 0, 0.5f, 0, 0}, .mode = 1}), "", ""},
  };
}

std::vector<uint8_t> manyPrimitives(size_t primitives) {
  // Every copy shares the same accessors, so only the JSON grows with the primitive count.
  return build({.edit = [primitives](json& d) {
    json primitive = firstPrimitive(d);
    primitive["attributes"].erase("TEXCOORD_0");
    d["meshes"][0]["primitives"] = json::array();
    for (size_t i = 0; i < primitives; ++i) d["meshes"][0]["primitives"].push_back(primitive);
  }});
}

namespace {

// One skin of `joints` new root nodes, skin 0 of the document.
void addSkin(json& d, size_t joints) {
  // Each joint is a new node with no mesh, indexed by nodes.size() before the push, and is also
  // listed as a scene root. The skins array is replaced outright, so this skin is always skin 0.
  json list = json::array();
  for (size_t i = 0; i < joints; ++i) {
    list.push_back(d["nodes"].size());
    d["scenes"][0]["nodes"].push_back(d["nodes"].size());
    d["nodes"].push_back({{"name", "joint" + std::to_string(i)}});
  }
  d["skins"] = {{{"joints", list}}};
}

}  // namespace

std::vector<uint8_t> skinOfJoints(size_t joints, bool onMesh) {
  return build({.edit = [joints, onMesh](json& d) {
    addSkin(d, joints);
    d["nodes"][onMesh ? 0 : 1]["skin"] = 0;
  }});
}

std::vector<uint8_t> morphTargets(size_t primitives, size_t targets) {
  // Every target reuses accessor 0 as its POSITION data, so targets add JSON but no buffer bytes.
  return build({.edit = [primitives, targets](json& d) {
    json primitive = firstPrimitive(d);
    primitive["attributes"].erase("TEXCOORD_0");
    primitive["targets"] = json::array();
    for (size_t t = 0; t < targets; ++t) primitive["targets"].push_back({{"POSITION", 0}});
    d["meshes"][0]["primitives"] = json::array();
    for (size_t i = 0; i < primitives; ++i) d["meshes"][0]["primitives"].push_back(primitive);
  }});
}

std::vector<uint8_t> skinnedNodes(size_t nodes, size_t joints) {
  // Node 0 plus nodes − 1 new root nodes, each drawing mesh 0 with skin 0, so `nodes` nodes in all
  // use one skin.
  return build({.edit = [nodes, joints](json& d) {
    addSkin(d, joints);
    d["nodes"][0]["skin"] = 0;
    for (size_t i = 1; i < nodes; ++i) {
      d["scenes"][0]["nodes"].push_back(d["nodes"].size());
      d["nodes"].push_back({{"mesh", 0}, {"skin", 0}});
    }
  }});
}

std::vector<uint8_t> nodeChain(size_t depth) { return build({.nodes = static_cast<int>(depth)}); }

// One VEC3 float accessor of count 3 is added over accessor 0's buffer view, and every COLOR_n
// attribute points at it. With 0 colours the accessor is added but unused.
std::vector<uint8_t> colourSets(size_t colours) {
  return build({.edit = [colours](json& d) {
    d["accessors"].push_back({{"bufferView", d["accessors"][0]["bufferView"]}, {"componentType", 5126}, {"count", 3},
                              {"type", "VEC3"}});
    for (size_t i = 0; i < colours; ++i) {
      firstPrimitive(d)["attributes"]["COLOR_" + std::to_string(i)] = d["accessors"].size() - 1;
    }
  }});
}

std::vector<uint8_t> notATree(NotATree kind) {
  // Each case breaks one tree rule among build's three nodes; the messages engineLimitModels
  // expects name the node or scene each case touches.
  return build({.nodes = 3, .edit = [kind](json& d) {
    json& nodes = d["nodes"];
    switch (kind) {
      case NotATree::TwoNodeCycle:  // 0 alone, 1 -> 2 -> 1
        nodes[0].erase("children");
        nodes[2]["children"] = {1};
        break;
      case NotATree::TwoParents:  // 0 -> 1 -> 2 and 0 -> 2
        nodes[0]["children"] = {1, 2};
        break;
      case NotATree::SceneNamesAChild:
        d["scenes"][0]["nodes"] = {0, 2};
        break;
      case NotATree::ChildPastTheNodes:
        nodes[2]["children"] = {3};
        break;
    }
  }});
}

std::vector<HostileFile> engineLimitModels() {
  // Only the start of the message, which also holds numbers.
  const std::string twelve = "loading it would record ";
  return {
      {"2,000 primitives in one mesh", manyPrimitives(2000), "", ""},
      {"12,000 primitives in one mesh", manyPrimitives(12000), twelve, ""},
      {"a skin of 256 joints", skinOfJoints(256), "", ""},
      {"a skin of 257 joints", skinOfJoints(257), "skin 0 has 257 joints, and the engine takes 256 per mesh", ""},
      {"a skin of 300 joints on no mesh", skinOfJoints(300, false), "", ""},
      {"a chain of 500 nodes", nodeChain(500), "", ""},
      {"a chain of 501 nodes", nodeChain(501), "node 500 lies 501 levels deep, past the 500 a hierarchy may have", ""},
      {"a chain of 60,000 nodes", nodeChain(60000), "node 500 lies 501 levels deep, past the 500 a hierarchy may have",
       ""},
      {"14 colour sets, of which the engine draws one", colourSets(14), "", ""},
      {"a cycle of two nodes", notATree(NotATree::TwoNodeCycle), "node 1 is its own ancestor", ""},
      {"a node with two parents", notATree(NotATree::TwoParents), "node 2 has more than one parent", ""},
      {"a scene naming a child", notATree(NotATree::SceneNamesAChild), "scene 0 names node 2, which has a parent", ""},
      {"a child past the nodes", notATree(NotATree::ChildPastTheNodes), "node 2 names a child that is no node", ""},
  };
}

std::vector<HostileFile> morphAndSkinModels() {
  // Each primitive: its index buffer, six vertex buffers (positions, the made-up data, the first
  // four targets) and a buffer object per target; and the model's material instance.
  std::vector<HostileFile> files = {
      {"9,000 morph targets on one triangle", morphTargets(1, 9000),
       "it needs 9008 index and attribute buffers, the engine holds ", ""},
      {"100 primitives of 100 morph targets", morphTargets(100, 100),
       "it needs 10701 index and attribute buffers, the engine holds ", ""},
  };
  // Worked from the counts above: 1 × (1 + 6 + 9000) + 1 = 9008; 100 × (1 + 6 + 100) + 1 = 10701;
  // 50 × (1 + 6 + 64) + 1 = 3551.
  const std::vector<uint8_t> fifty = morphTargets(50, 64);
  // The same bytes are loaded 17 times; the first two expect nothing, and from the third on they
  // expect the buffer message.
  for (int n = 0; n < 17; ++n) {
    files.push_back({"50 primitives of 64 morph targets, load " + std::to_string(n + 1), fifty,
                     n < 2 ? "" : "it needs 3551 index and attribute buffers, the engine holds ", ""});
  }
  files.push_back({"400 nodes of one 256-joint skin", skinnedNodes(400, 256), "each frame would record ", ""});
  return files;
}

std::vector<HostileFile> damagedModelSweep(const std::filesystem::path& outsideFile) {
  std::vector<HostileFile> files;
  const auto add = [&files](std::string name, std::vector<uint8_t> bytes) {
    files.push_back({std::move(name), std::move(bytes), "", ""});
  };
  // Escaped keys over every field the loader reads, with every kind of lie, either way round.
  struct Field {
    // Which model to build, where the object sits in its document, and which key on that object
    // gets the lie.
    const Model* model;
    json::json_pointer object;
    std::string key;
  };
  const Model plain = {};
  using P = json::json_pointer;
  const std::vector<Field> fields = {
      {&plain, P("/accessors/0"), "count"},
      {&plain, P("/accessors/0"), "componentType"},
      {&plain, P("/accessors/0"), "type"},
      {&plain, P("/accessors/0"), "bufferView"},
      {&plain, P("/accessors/0"), "byteOffset"},
      {&plain, P("/accessors/0"), "normalized"},
      {&kIndexed, P("/accessors/2"), "componentType"},
      {&kIndexed, P("/accessors/2"), "count"},
      {&kWalking, P("/accessors/2"), "bufferView"},
      {&kWalking, P("/accessors/2"), "count"},
      {&kWalking, P("/accessors/3"), "count"},
      {&plain, P("/bufferViews/0"), "buffer"},
      {&plain, P("/bufferViews/0"), "byteOffset"},
      {&plain, P("/bufferViews/0"), "byteLength"},
      {&plain, P("/bufferViews/0"), "byteStride"},
      {&plain, P("/buffers/0"), "byteLength"},
      {&plain, P("/buffers/0"), "uri"},
      {&plain, P("/meshes/0/primitives/0"), "mode"},
      {&kIndexed, P("/meshes/0/primitives/0"), "indices"},
      {&plain, P("/meshes/0/primitives/0"), "material"},
      {&plain, P("/meshes/0/primitives/0/attributes"), "POSITION"},
      {&plain, P("/meshes/0/primitives/0/attributes"), "TEXCOORD_0"},
      {&kTextured, P("/materials/0/pbrMetallicRoughness/baseColorTexture"), "index"},
      {&kTextured, P("/materials/0/pbrMetallicRoughness/baseColorTexture"), "texCoord"},
      {&kTextured, P("/images/0"), "bufferView"},
      {&kTextured, P("/images/0"), "uri"},
      {&kTextured, P("/textures/0"), "source"},
      {&kWalking, P("/animations/0/samplers/0"), "input"},
      {&kWalking, P("/animations/0/samplers/0"), "output"},
      {&kWalking, P("/animations/0/samplers/0"), "interpolation"},
      {&kWalking, P("/animations/0/channels/0"), "sampler"},
      {&kWalking, P("/animations/0/channels/0/target"), "node"},
      {&kWalking, P("/animations/0/channels/0/target"), "path"},
      {&kWalking, P("/nodes/0"), "children"},
      {&plain, P("/nodes/0"), "mesh"},
      {&plain, P(""), "scene"},
  };
  const std::string outside = outsideFile.string();
  // Thirteen lies of every kind: negative, zero, small, byte-sized, large, past 32 bits,
  // fractional, string, null, array, a path outside the model and a tiny data URI. With two
  // spellings each, every field yields 26 files.
  const std::vector<json> lies = {-1, 0, 2, 9, 255, 4000000, 4294967296ull, 1.5, "x", nullptr, json::array({7}),
                                  outside, "data:application/octet-stream;base64,AAAA"};
  for (const Field& field : fields) {
    for (size_t n = 0; n < lies.size(); ++n) {
      for (const bool lieEscaped : {false, true}) {
        // The lambda captures `value` and `field` by reference; that holds because escaped calls
        // it before this iteration ends.
        const json value = lies[n];
        add(field.key + " lie " + std::to_string(n) + (lieEscaped ? " escaped" : ""),
            escaped(*field.model, [&field, &value, lieEscaped](json& d) {
              // Whenever the key is uri, buffer 0 first gets the embedded data URI if it has none,
              // so the honest side exists. This applies even when the target object is the image.
              if (field.key == "uri" && !d["buffers"][0].contains("uri")) d["buffers"][0]["uri"] = binUri({});
              // Indexing by JSON pointer on a non-const document creates the path if it is
              // missing.
              lie(d[field.object], field.key, value, lieEscaped);
            }));
      }
    }
  }
  // Short primitives of every mode and count, indexed or not, lit or unlit.
  for (int mode = 0; mode <= 6; ++mode) {
    // Modes 0 to 6, counts 1 to 4, indexed or not, lit or not: 7 × 4 × 2 × 2 = 112 files.
    for (int count = 1; count <= 4; ++count) {
      std::vector<float> positions;
      std::vector<uint32_t> indices;
      for (int i = 0; i < count; ++i) {
        // x steps by 0.1 and y alternates 0 and 0.1, so three points form a real triangle: (0,0),
        // (0.1,0.1), (0.2,0).
        positions.insert(positions.end(), {static_cast<float>(i) * 0.1f, static_cast<float>(i % 2) * 0.1f, 0});
        // The indices run in reverse, so count 3 gives 2, 1, 0 and every index is in range.
        indices.push_back(static_cast<uint32_t>(count - 1 - i));
      }
      for (const bool indexed : {false, true}) {
        for (const bool isLit : {false, true}) {
          Model model = {.positions = positions, .mode = mode};
          if (indexed) model.indices = indices;
          if (isLit) model.edit = lit;
          add("mode " + std::to_string(mode) + " count " + std::to_string(count) + (indexed ? " indexed" : "") +
                  (isLit ? " lit" : ""),
              build(model));
        }
      }
    }
  }
  // One image under many names, and as many images of their own.
  for (const int names : {1, 4, 32}) {
    std::vector<std::vector<uint8_t>> distinct;
    // Small 64-pixel images, each a different grey level, so the distinct set really is distinct.
    for (int i = 0; i < names; ++i) distinct.push_back(compressedPng(64, static_cast<uint8_t>(i)));
    add("image named " + std::to_string(names) + " times", withImages({distinct[0]}, names));
    add(std::to_string(names) + " images", withImages(distinct, names));
  }
  // The same pair at 2048 pixels, each decoding to 2048 × 2049 raw bytes.
  add("a large image named 8 times", withImages({compressedPng(2048, 9)}, 8));
  add("8 large images", withImages({compressedPng(2048, 1), compressedPng(2048, 2), compressedPng(2048, 3),
                                    compressedPng(2048, 4), compressedPng(2048, 5), compressedPng(2048, 6),
                                    compressedPng(2048, 7), compressedPng(2048, 8)},
                                   8));
  // The damage, oddities and refusals met before.
  for (const Damage& damage : refusedDamage()) add(damage.name, build(damage.model));
  for (const Damage& damage : soundOddities()) add(damage.name, build(damage.model));
  for (const Damage& damage : repairedOddities()) add(damage.name, build(damage.model));
  for (const AnimationKeys& keys : animationKeysWithoutViews()) add(keys.damage.name, build(keys.damage.model));
  // Bytes are moved out of elements of the temporary returned vector, which lives until the loop
  // ends.
  for (RefusedFile& file : refusedFiles()) add(file.name, std::move(file.bytes));
  // Past what the engine takes: counts, joints, depths, vertex buffers, hierarchies no trees.
  for (HostileFile& file : engineLimitModels()) add(file.name, std::move(file.bytes));
  for (HostileFile& file : morphAndSkinModels()) add(file.name, std::move(file.bytes));
  // Bytes changed at random, in a textured walking model and in models changed for the loader.
  std::vector<std::vector<uint8_t>> bases = {build({.nodes = 3, .animations = {{"Walk", 1}}, .image = Image::Png})};
  for (const Damage& oddity : repairedOddities()) bases.push_back(build(oddity.model));
  // A fixed seed, and mt19937's output is fixed by the standard, so the 300 files are the same on
  // every run.
  std::mt19937 random(53);
  for (size_t round = 0; round < 300; ++round) {
    std::vector<uint8_t> damaged = bases[round % bases.size()];
    // One to eight hits per file. Offsets and values come from the same generator, and one byte
    // may be hit more than once.
    const int hits = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < hits; ++i) damaged[random() % damaged.size()] = static_cast<uint8_t>(random());
    add("random damage " + std::to_string(round), std::move(damaged));
  }
  return files;
}

}  // namespace gltf_fixture
