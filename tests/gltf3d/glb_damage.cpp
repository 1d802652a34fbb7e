/*
 * Builds the catalogue of damaged, odd and unreadable GLB models that the loader tests feed
 * through prepareGlb. Most cases start from the walking model that walking() describes: two nodes
 * and a one-second animation "Walk". Each case's edit callback rewrites the finished JSON document
 * before build writes it. refused() adds the text the loader must print after its refusal prefix.
 * The helpers append data-URI buffers, views, index accessors and sparse parts to that document,
 * naming the walking model's accessors and views by the fixed numbers kPositions to kAlong.
 * refusedFiles turns the refused damage into bytes and adds damage done to the bytes of a sound
 * GLB.
 */
#include "glb_damage.h"

#include <cstdint>
#include <cstring>
#include <limits>
#include <nlohmann/json.hpp>

namespace gltf_fixture {
namespace {

using nlohmann::json;

// Accessors of the walking model: positions, UVs, the times, node 0's values, node 1's values.
constexpr int kPositions = 0, kUvs = 1, kTimes = 2, kAlong = 3;
// Chosen so that an offset plus a small length wraps: kHuge + 8 is 2^64 + 4, which is 4 in 64-bit
// arithmetic, so a range check that adds before comparing would see a range inside the buffer.
constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max() - 3;

// Designated initializers must follow Model's field order (nodes, animations, extrasNesting, edit)
// or the code does not compile. The reason stays empty, which the tests read as a model that must
// load.
Damage walking(std::string name, std::function<void(json&)> edit, int nesting = 0) {
  return {std::move(name),
          {.nodes = 2, .animations = {{"Walk", 1}}, .extrasNesting = nesting, .edit = std::move(edit)}};
}

// The nesting cases pass nullptr as edit and are damaged by extrasNesting alone.
Damage refused(std::string name, std::string reason, std::function<void(json&)> edit, int nesting = 0) {
  Damage damage = walking(std::move(name), std::move(edit), nesting);
  damage.reason = std::move(reason);
  return damage;
}

// The little-endian bytes of the values.
template <class T>
std::vector<uint8_t> bytesOf(const std::vector<T>& values) {
  std::vector<uint8_t> bytes(values.size() * sizeof(T));
  // The size check keeps memcpy away from an empty vector, whose data() may be null.
  if (!bytes.empty()) std::memcpy(bytes.data(), values.data(), bytes.size());
  return bytes;
}

// Base64 with '=' padding: each group of three bytes becomes four six-bit digits. For {1, 0, 0,
// 0}, the group (1, 0, 0) gives four digits, and the last byte alone gives two digits and "==".
std::string base64(const std::vector<uint8_t>& bytes) {
  static constexpr char kDigits[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  std::string text;
  for (size_t i = 0; i < bytes.size(); i += 3) {
    // Bytes past the end count as zero so the last group can be short; the padding below replaces
    // the digits they would make.
    const uint32_t group = uint32_t{bytes[i]} << 16 | (i + 1 < bytes.size() ? uint32_t{bytes[i + 1]} << 8 : 0) |
                           (i + 2 < bytes.size() ? uint32_t{bytes[i + 2]} : 0);
    // i + k <= size keeps one digit more than the bytes left. One byte left gives digits for k = 0
    // and 1 and '=' for 2 and 3; two bytes left give three digits and one '='.
    for (size_t k = 0; k < 4; ++k) text.push_back(i + k <= bytes.size() ? kDigits[(group >> (18 - 6 * k)) & 63] : '=');
  }
  return text;
}

// A new buffer holding the bytes as a data URI, and a view of all of it; answers the view.
uint64_t dataView(json& d, const std::vector<uint8_t>& bytes) {
  // byteLength is the decoded size, not the length of the text. The new buffer goes after the
  // existing ones, so its index is the count minus one.
  d["buffers"].push_back({{"byteLength", bytes.size()}, {"uri", "data:application/octet-stream;base64," + base64(bytes)}});
  d["bufferViews"].push_back({{"buffer", d["buffers"].size() - 1}, {"byteLength", bytes.size()}});
  return d["bufferViews"].size() - 1;
}

// New indices for the primitive, read from a view of the walking model; answers the accessor.
uint64_t indicesFrom(json& d, uint64_t view, uint64_t componentType, const char* type, uint64_t count) {
  // The accessor reads from the start of the view. Callers' counts fit the times' view of two
  // floats (8 bytes): 2 unsigned ints, 3 bytes or 4 shorts. A refusal then comes from the type or
  // the values, not the range.
  d["accessors"].push_back({{"bufferView", view}, {"componentType", componentType}, {"count", count}, {"type", type}});
  // Only mesh 0's first primitive is pointed at the appended accessor; existing accessor numbers
  // stay as they were.
  d["meshes"][0]["primitives"][0]["indices"] = d["accessors"].size() - 1;
  return d["accessors"].size() - 1;
}

// Non-const operator[] of nlohmann::json inserts members that are missing, so this is called only
// on built models, which have a mesh with a primitive.
json& firstPrimitive(json& d) { return d["meshes"][0]["primitives"][0]; }

// A sparse part on node 0's values: entries indices read from the times' view as componentType.
json sparseOnValues(uint64_t entries, uint64_t componentType, uint64_t indexOffset = 0) {
  // With 5121, the indices are the leading bytes of the float 0.0, all zero. The entries therefore
  // set element 0 to the first VEC3 of node 0's own values, which it already holds.
  return {{"count", entries},
          {"indices", {{"bufferView", kTimes}, {"byteOffset", indexOffset}, {"componentType", componentType}}},
          {"values", {{"bufferView", kAlong}}}};
}

}  // namespace

// The expected reasons use the same accessor and view numbers as the edits, so a change to the
// walking model's layout changes both.
std::vector<Damage> refusedDamage() {
  return {
      refused("buffer longer than the BIN chunk", "buffer 0 claims more bytes than it holds",
              [](json& d) { d["buffers"][0]["byteLength"] = 100000000; }),
      refused("buffer without byteLength", "buffer 0 has no valid byteLength",
              [](json& d) { d["buffers"][0].erase("byteLength"); }),
      refused("second buffer without data", "buffer 1 has neither a URI nor the BIN chunk",
              [](json& d) {
                // Only buffer 0 may take the BIN chunk, so a second buffer with no uri has nowhere
                // to read its 4 bytes from.
                d["buffers"].push_back({{"byteLength", 4}});
              }),
      refused("data URI shorter than its byteLength", "buffer 1 claims more bytes than it holds",
              [](json& d) {
                // Four base64 digits hold three bytes, short of the 16 claimed.
                d["buffers"].push_back({{"byteLength", 16}, {"uri", "data:application/octet-stream;base64,AAAA"}});
              }),
      refused("data URI that is not base64", "buffer 1 is no base64 data URI",
              [](json& d) {
                // The URI lacks the ";base64" marker.
                d["buffers"].push_back({{"byteLength", 1}, {"uri", "data:application/octet-stream,A"}});
              }),
      refused("view starting past its buffer", "buffer view 3 reaches past its buffer",
              [](json& d) { d["bufferViews"][kAlong]["byteOffset"] = 1000000; }),
      refused("view longer than its buffer", "buffer view 3 reaches past its buffer",
              [](json& d) { d["bufferViews"][kAlong]["byteLength"] = 100000000; }),
      refused("view offset and length wrapping", "buffer view 3 reaches past its buffer",
              [](json& d) {
                // kHuge plus the length 8 wraps to 4, so only a check that guards the addition
                // refuses this view.
                d["bufferViews"][kAlong]["byteOffset"] = kHuge;
                d["bufferViews"][kAlong]["byteLength"] = 8;
              }),
      refused("view naming no buffer", "buffer view 3 names no buffer",
              [](json& d) { d["bufferViews"][kAlong]["buffer"] = 3; }),
      refused("view with a negative buffer", "buffer view 3 has an invalid field",
              [](json& d) { d["bufferViews"][kAlong]["buffer"] = -1; }),
      refused("view with a fractional length", "buffer view 3 has an invalid field",
              [](json& d) { d["bufferViews"][kAlong]["byteLength"] = 12.5; }),
      refused("view with a text offset", "buffer view 3 has an invalid field",
              [](json& d) { d["bufferViews"][kAlong]["byteOffset"] = "0"; }),
      refused("view without byteLength", "buffer view 3 has an invalid field",
              [](json& d) { d["bufferViews"][kAlong].erase("byteLength"); }),
      refused("accessor starting past its view", "accessor 3 reaches past its buffer view",
              [](json& d) { d["accessors"][kAlong]["byteOffset"] = 50000000; }),
      refused("accessor with more elements than its view", "accessor 3 reaches past its buffer view",
              [](json& d) { d["accessors"][kAlong]["count"] = 100000; }),
      refused("times with more elements than their view", "accessor 2 reaches past its buffer view",
              [](json& d) { d["accessors"][kTimes]["count"] = 100000; }),
      refused("accessor count wrapping", "accessor 3 reaches past its buffer view",
              [](json& d) { d["accessors"][kAlong]["count"] = uint64_t{1} << 62; }),
      refused("view and accessor both too long", "buffer view 3 reaches past its buffer",
              [](json& d) {
                // Everything is too long at once, and the expected reason names the view, so views
                // are checked before the accessors that read them. Times and values keep equal
                // counts, so the animation check does not fire first.
                d["bufferViews"][kAlong]["byteLength"] = 100000000;
                d["accessors"][kAlong]["count"] = 5000000;
                d["accessors"][kTimes]["count"] = 5000000;
              }),
      refused("accessor stride past its view", "accessor 0 reaches past its buffer view",
              [](json& d) { d["bufferViews"][kPositions]["byteStride"] = 64; }),
      refused("accessor without elements", "accessor 3 has an invalid field",
              [](json& d) { d["accessors"][kAlong]["count"] = 0; }),
      refused("accessor with a negative count", "accessor 3 has an invalid field",
              [](json& d) { d["accessors"][kAlong]["count"] = -2; }),
      refused("accessor without count", "accessor 3 has an invalid field",
              [](json& d) { d["accessors"][kAlong].erase("count"); }),
      refused("unknown component type", "accessor 3 has an unknown component type or type",
              [](json& d) { d["accessors"][kAlong]["componentType"] = 5127; }),
      refused("unknown type", "accessor 3 has an unknown component type or type",
              [](json& d) { d["accessors"][kAlong]["type"] = "VEC5"; }),
      refused("accessor naming no view", "accessor 3 names no buffer view",
              [](json& d) { d["accessors"][kAlong]["bufferView"] = 99; }),
      refused("sparse indices past their view", "accessor 3 has sparse data reaching past its buffer view",
              [](json& d) { d["accessors"][kAlong]["sparse"] = sparseOnValues(2, 5121, 100); }),
      refused("sparse values past their view", "accessor 3 has sparse data reaching past its buffer view",
              [](json& d) {
                // Two VEC3 floats need 24 bytes; starting at offset 20 they reach byte 44, past
                // node 0's 24-byte view.
                d["accessors"][kAlong]["sparse"] = sparseOnValues(2, 5121);
                d["accessors"][kAlong]["sparse"]["values"]["byteOffset"] = 20;
              }),
      // The times 0.0 and 1.0 read as unsigned ints are 0 and 0x3F800000.
      refused("sparse index past the elements", "accessor 3 has a sparse index past its elements",
              [](json& d) { d["accessors"][kAlong]["sparse"] = sparseOnValues(2, 5125); }),
      refused("sparse entries more than the elements", "accessor 3 has an invalid sparse part",
              [](json& d) { d["accessors"][kAlong]["sparse"] = sparseOnValues(3, 5121); }),
      refused("sparse indices of float type", "accessor 3 has invalid sparse indices",
              [](json& d) { d["accessors"][kAlong]["sparse"] = sparseOnValues(2, 5126); }),
      refused("fewer values than times", "animation 0 has fewer values than times",
              [](json& d) { d["accessors"][kAlong]["count"] = 1; }),
      refused("times of another type than float", "animation 0 has times that are no floats",
              [](json& d) { d["accessors"][kTimes]["componentType"] = 5121; }),
      refused("times of another shape than scalar", "animation 0 has times that are no floats",
              [](json& d) {
                // With count 1, a VEC2 of floats still fits the 8 bytes of the two times, so only
                // the shape is wrong.
                d["accessors"][kTimes]["type"] = "VEC2";
                d["accessors"][kTimes]["count"] = 1;
              }),
      refused("values of the wrong shape", "animation 0 has values of the wrong type",
              [](json& d) { d["accessors"][kAlong]["type"] = "VEC2"; }),
      refused("cubic spline without tangents", "animation 0 has fewer values than times",
              [](json& d) { d["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; }),
      refused("cubic spline times without a view wrapping the needed count", "animation 0 has fewer values than times",
              [](json& d) {
                // 6148914691236517206 is the smallest count whose triple passes 2^64. The triple
                // wraps to 2, which equals node 0's two values, so only an unwrapped comparison
                // refuses it.
                d["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE";
                // Without a view, no view length holds the huge count back.
                d["accessors"][kTimes].erase("bufferView");
                d["accessors"][kTimes]["count"] = uint64_t{6148914691236517206};  // times 3 wraps to 2
              }),
      refused("primitive attributes of different lengths", "mesh 0 has attributes of different lengths",
              [](json& d) { d["accessors"][kUvs]["count"] = 2; }),
      refused("skin with fewer matrices than joints", "skin 0 has too few matrices",
              [](json& d) {
                // The matrices come from the times accessor: two scalars where two joints need two
                // MAT4 elements.
                d["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", kTimes}}};
              }),
      refused("JSON nested past the limit", "JSON nests deeper than 64 levels", nullptr, 64),
      refused("JSON nested a hundred thousand deep", "JSON nests deeper than 64 levels", nullptr, 100000),
      // The times 0.0 and 1.0 read as unsigned ints are 0 and 0x3F800000, past the 3 vertices.
      refused("an index past the vertices", "mesh 0 has an index past its vertices",
              [](json& d) { indicesFrom(d, kTimes, 5125, "SCALAR", 2); }),
      refused("an index past the vertices given by sparse data", "mesh 0 has an index past its vertices",
              [](json& d) {
                // indicesFrom points at the times' view, and the view is erased next. The three
                // byte indices therefore start as zeros, and only the sparse entry changes them.
                const uint64_t indices = indicesFrom(d, kTimes, 5121, "SCALAR", 3);
                d["accessors"][indices].erase("bufferView");
                // The entry sets element 1 to 3, one past the triangle's vertices 0 to 2. Each
                // data view holds four bytes, and the single entry reads only the first.
                d["accessors"][indices]["sparse"] = {
                    {"count", 1},
                    {"indices", {{"bufferView", dataView(d, {1, 0, 0, 0})}, {"componentType", 5121}}},
                    {"values", {{"bufferView", dataView(d, {3, 0, 0, 0})}}}};
              }),
      refused("indices of a float type", "mesh 0 has indices of the wrong type",
              [](json& d) { indicesFrom(d, kTimes, 5126, "SCALAR", 2); }),
      refused("indices of a signed type", "mesh 0 has indices of the wrong type",
              [](json& d) { indicesFrom(d, kTimes, 5122, "SCALAR", 4); }),
      refused("indices that are vectors", "mesh 0 has indices of the wrong type",
              [](json& d) { indicesFrom(d, kTimes, 5125, "VEC2", 1); }),
      refused("indices naming no accessor", "mesh 0 names no accessor for its indices",
              [](json& d) { firstPrimitive(d)["indices"] = 99; }),
      refused("an unknown primitive mode", "mesh 0 has an unknown primitive mode",
              [](json& d) { firstPrimitive(d)["mode"] = 7; }),
      refused("a primitive mode that is no number", "mesh 0 has an unknown primitive mode",
              [](json& d) { firstPrimitive(d)["mode"] = "4"; }),
      refused("accessors without a view too large to write out",
              "its accessors and primitives would need more than 1 MiB written out",
              [](json& d) {
                // 2^40 positions at 12 bytes each would be 12 TiB written out, far past the 1 MiB
                // the reason names.
                for (const int accessor : {kPositions, kUvs}) {
                  d["accessors"][accessor].erase("bufferView");
                  d["accessors"][accessor]["count"] = uint64_t{1} << 40;
                }
              }),
  };
}

// The test expects each of these to come back with its bytes unchanged.
std::vector<Damage> soundOddities() {
  return {
      walking("JSON nested up to the limit", nullptr, 63),
      walking("brackets inside strings",
              [](json& d) {
                // 5000 brackets inside one string would pass the 64-level limit if the nesting
                // count did not skip string contents. The escaped quote and brace after them check
                // that an escaped quote does not end the string.
                d["extras"] = {{"text", std::string(5000, '[') + "\\\"{"}};
              }),
      walking("explicit stride", [](json& d) { d["bufferViews"][kPositions]["byteStride"] = 12; }),
      walking("data URI buffer",
              [](json& d) {
                // byteLength 3 matches what four base64 digits hold, unlike the refused case that
                // claims 16.
                d["buffers"].push_back({{"byteLength", 3}, {"uri", "data:application/octet-stream;base64,AAAA"}});
              }),
  };
}

std::vector<AnimationKeys> animationKeysWithoutViews() {
  // Times and values of node 0 from sparse data over nothing: the zeros of an accessor without a
  // view with the second key put in, (1, (1, 0, 0)) as the walking model has it.
  const auto sparseKeys = [](json& d) {
    // Erasing the view leaves the times as zeros; the sparse entry at index 1 sets the second time
    // to 1, giving {0, 1} again.
    json& times = d["accessors"][kTimes];
    times.erase("bufferView");
    times["sparse"] = {{"count", 1},
                       {"indices", {{"bufferView", dataView(d, {1, 0, 0, 0})}, {"componentType", 5121}}},
                       {"values", {{"bufferView", dataView(d, bytesOf<float>({1}))}}}};
    // Node 0's values are treated the same way: element 1 becomes (1, 0, 0), so the keys written
    // out equal the walking model's.
    json& along = d["accessors"][kAlong];
    along.erase("bufferView");
    along["sparse"] = {{"count", 1},
                       {"indices", {{"bufferView", dataView(d, {1, 0, 0, 0})}, {"componentType", 5121}}},
                       {"values", {{"bufferView", dataView(d, bytesOf<float>({1, 0, 0}))}}}};
  };
  // Every key of both samplers without data of its own, counted past what may be written out.
  const auto huge = [](json& d) {
    // kAlong + 1 is node 1's values, so both samplers' times and values lose their views.
    for (const int accessor : {kTimes, kAlong, kAlong + 1}) {
      d["accessors"][accessor].erase("bufferView");
      d["accessors"][accessor]["count"] = uint64_t{1} << 40;
    }
  };
  // This is the same text as the refusal of large mesh accessors.
  const std::string tooLarge = "its accessors and primitives would need more than 1 MiB written out";
  // The numbers after each damage are poseAtQuarter, duration and lastX. Values without a view
  // read as zeros, so x stays 0. Times without a view make both times 0, so the duration is 0
  // while the values still end at x = 1.
  return {
      {walking("values without a view", [](json& d) { d["accessors"][kAlong].erase("bufferView"); }), 0, 1, 0},
      {walking("sparse values", [](json& d) { d["accessors"][kAlong]["sparse"] = sparseOnValues(1, 5121); }), 0.25f,
       1, 1},
      {walking("times without a view", [](json& d) { d["accessors"][kTimes].erase("bufferView"); }), 0, 0, 1},
      {walking("times and values given by sparse data without a view", sparseKeys), 0.25f, 1, 1},
      {refused("times and values without a view too large to write out", tooLarge, huge)},
      {refused("times and values given by sparse data too large to write out", tooLarge,
               [sparseKeys, huge](json& d) {
                 // sparseKeys runs first; huge then finds the views already gone and only raises
                 // the counts, leaving sparse parts over 2^40 elements.
                 sparseKeys(d);
                 huge(d);
               })},
  };
}

std::vector<float> squareCorners() { return {-0.5f, -0.5f, 0, 0.5f, -0.5f, 0, 0.5f, 0.5f, 0, -0.5f, 0.5f, 0}; }

std::vector<Damage> repairedOddities() {
  const std::vector<float> square = squareCorners();
  // The corners in the order a strip takes them: bottom left, bottom right, top left, top right.
  const std::vector<float> strip = {square[0], square[1], 0, square[3], square[4], 0,
                                    square[9], square[10], 0, square[6], square[7], 0};
  // The test expects the prepared bytes of each entry to differ from these and then to need no
  // further change.
  std::vector<Damage> oddities = {
      walking("positions given by sparse data without a view",
              [](json& d) {
                // The sparse part sets all three positions, with indices 0, 1, 2 and values read
                // from the positions' own view, so the written-out positions are the triangle's.
                json& positions = d["accessors"][kPositions];
                positions.erase("bufferView");
                positions["sparse"] = {
                    {"count", 3},
                    {"indices", {{"bufferView", dataView(d, {0, 1, 2, 0})}, {"componentType", 5121}}},
                    {"values", {{"bufferView", kPositions}}}};
              }),
      walking("indices given by sparse data without a view",
              [](json& d) {
                // Three unsigned int indices without a view start as zeros; the two entries set
                // elements 1 and 2 to 1 and 2, giving 0, 1, 2.
                d["accessors"].push_back(
                    {{"componentType", 5125},
                     {"count", 3},
                     {"type", "SCALAR"},
                     {"sparse",
                      {{"count", 2},
                       {"indices", {{"bufferView", dataView(d, {1, 2, 0, 0})}, {"componentType", 5121}}},
                       {"values", {{"bufferView", dataView(d, bytesOf<uint32_t>({1, 2}))}}}}}});
                firstPrimitive(d)["indices"] = d["accessors"].size() - 1;
              }),
      walking("indices without a view (all zero)",
              [](json& d) {
                // With no view and no sparse part, this yields three zero indices, a degenerate
                // triangle.
                d["accessors"].push_back({{"componentType", 5123}, {"count", 3}, {"type", "SCALAR"}});
                firstPrimitive(d)["indices"] = d["accessors"].size() - 1;
              }),
      walking("inverse bind matrices without a view",
              [](json& d) {
                // Two MAT4 matrices for the two joints, all zero without a view.
                d["accessors"].push_back({{"componentType", 5126}, {"count", 2}, {"type", "MAT4"}});
                d["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", d["accessors"].size() - 1}}};
              }),
      walking("joints and weights without a view",
              [](json& d) {
                // Byte VEC4 joints without a view are all zero, so every vertex names the skin's
                // joint 0.
                d["accessors"].push_back({{"componentType", 5121}, {"count", 3}, {"type", "VEC4"}});
                d["accessors"].push_back(
                    {{"componentType", 5126},
                     {"count", 3},
                     {"type", "VEC4"},
                     {"sparse",
                      {{"count", 3},
                       {"indices", {{"bufferView", dataView(d, {0, 1, 2, 0})}, {"componentType", 5121}}},
                       {"values", {{"bufferView", dataView(d, bytesOf<float>({1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0}))}}}}}});
                // The joints accessor was pushed just before the weights, so its index is weights
                // - 1. The skin's one joint is node 1, and each vertex puts weight (1, 0, 0, 0) on
                // it.
                const uint64_t weights = d["accessors"].size() - 1;
                firstPrimitive(d)["attributes"]["JOINTS_0"] = weights - 1;
                firstPrimitive(d)["attributes"]["WEIGHTS_0"] = weights;
                d["nodes"][0]["skin"] = 0;
                d["skins"] = {{{"joints", {1}}}};
              }),
      walking("no scenes",
              [](json& d) {
                // Both keys go, since a default scene index without scenes would name nothing.
                d.erase("scene");
                d.erase("scenes");
              }),
      walking("an attribute of the application's own",
              [](json& d) { firstPrimitive(d)["attributes"]["_BATCH_ID"] = kUvs; }),
      walking("a morph target of texture coordinates",
              [](json& d) { firstPrimitive(d)["targets"] = {{{"POSITION", kPositions}, {"TEXCOORD_0", kUvs}}}; }),
      {"a texture of coordinate set 8",
       {.image = Image::Png,
        .edit =
            [](json& d) {
              // The triangle's UVs move to set 8, and the base colour texture reads that set; this
              // model has one node and a PNG, not the walking layout.
              json& attributes = firstPrimitive(d)["attributes"];
              attributes["TEXCOORD_8"] = attributes["TEXCOORD_0"];
              attributes.erase("TEXCOORD_0");
              d["materials"][0]["pbrMetallicRoughness"]["baseColorTexture"]["texCoord"] = 8;
            }}},
      {"a triangle strip", {.positions = strip, .mode = 5}},
      {"an indexed triangle strip", {.positions = square, .mode = 5, .indices = {0, 1, 3, 2}}},
      {"a triangle fan", {.positions = square, .mode = 6}},
      {"a line strip", {.positions = square, .mode = 3}},
      {"an indexed line loop", {.positions = square, .mode = 2, .indices = {0, 1, 2, 3}}},
      {"a triangle strip too short to draw beside a triangle",
       {.mode = 5,
        .indices = {0, 1},
        .edit =
            [](json& d) {
              // This takes a copy, not a reference: the strip keeps mode 5 and its two indices,
              // while the copy becomes the plain triangle beside it. A reference would also not
              // survive push_back reallocating the array.
              json triangle = firstPrimitive(d);
              triangle.erase("mode");
              triangle.erase("indices");
              d["meshes"][0]["primitives"].push_back(triangle);
            }}},
  };
  return oddities;
}

std::vector<RefusedFile> refusedFiles() {
  std::vector<RefusedFile> files;
  // Each refused damage is built into bytes here, keeping its name and reason.
  for (const Damage& damage : refusedDamage()) files.push_back({damage.name, build(damage.model), damage.reason});
  // A default model (one node, the triangle, no animation) is the base for damage done to bytes
  // rather than to the document.
  const std::vector<uint8_t> sound = build({});
  std::vector<uint8_t> junk(2048);
  // This is a fixed pattern, byte i = (i × 37 + 11) mod 256, starting 11, 48, 85, so the first
  // byte is not the 'g' of the glTF magic.
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37 + 11);
  std::vector<uint8_t> notJson = sound;
  // The JSON text starts at byte 20, after the 12-byte file header and the chunk's length and
  // type; eight '{' there leave text that does not parse.
  std::memset(&notJson[20], '{', 8);
  // Dropping the last 9 bytes leaves the header's total length larger than the file.
  const std::vector<uint8_t> cut(sound.begin(), sound.end() - 9);
  // These documents pass the checks here, but the glTF loader itself cannot read them; they share
  // one reason.
  const auto loader = [](std::string name, std::function<void(json&)> edit) {
    return RefusedFile{std::move(name), build({.edit = std::move(edit)}), "the glTF loader cannot read it"};
  };
  std::vector<RefusedFile> more = {
      {"bytes that are no GLB", junk, "not a GLB 2.0 file"},
      {"a GLB cut short", cut, "not a GLB 2.0 file"},
      {"a JSON chunk that is no JSON", notJson, "its JSON chunk holds no JSON object"},
      {"a JSON chunk holding a list", withJsonText(sound, "[1, 2]"), "its JSON chunk holds no JSON object"},
      {"a buffer naming an outside file", build({.externalBuffer = true}), "a buffer names data outside the GLB"},
      loader("a primitive without attributes", [](json& d) { firstPrimitive(d)["attributes"] = json::object(); }),
      {"a material index past the materials", build({.edit = [](json& d) { firstPrimitive(d)["material"] = 5; }}),
       "mesh 0 names no material"},
      {"a node that is its own child", build({.edit = [](json& d) { d["nodes"][0]["children"] = {0}; }}),
       "node 0 is its own ancestor"},
  };
  files.insert(files.end(), more.begin(), more.end());
  return files;
}

}  // namespace gltf_fixture
