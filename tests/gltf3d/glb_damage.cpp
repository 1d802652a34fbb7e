#include "glb_damage.h"

#include <cstdint>
#include <limits>
#include <nlohmann/json.hpp>

namespace gltf_fixture {
namespace {

using nlohmann::json;

// Accessors of the walking model: positions, UVs, the times, node 0's values, node 1's values.
constexpr int kPositions = 0, kUvs = 1, kTimes = 2, kAlong = 3;
constexpr uint64_t kHuge = std::numeric_limits<uint64_t>::max() - 3;

Damage walking(std::string name, std::function<void(json&)> edit, int nesting = 0) {
  return {std::move(name),
          {.nodes = 2, .animations = {{"Walk", 1}}, .extrasNesting = nesting, .edit = std::move(edit)}};
}

Damage refused(std::string name, std::string reason, std::function<void(json&)> edit, int nesting = 0) {
  Damage damage = walking(std::move(name), std::move(edit), nesting);
  damage.reason = std::move(reason);
  return damage;
}

// A sparse part on node 0's values: entries indices read from the times' view as componentType.
json sparseOnValues(uint64_t entries, uint64_t componentType, uint64_t indexOffset = 0) {
  return {{"count", entries},
          {"indices", {{"bufferView", kTimes}, {"byteOffset", indexOffset}, {"componentType", componentType}}},
          {"values", {{"bufferView", kAlong}}}};
}

}  // namespace

std::vector<Damage> refusedDamage() {
  return {
      refused("buffer longer than the BIN chunk", "buffer 0 claims more bytes than it holds",
              [](json& d) { d["buffers"][0]["byteLength"] = 100000000; }),
      refused("buffer without byteLength", "buffer 0 has no valid byteLength",
              [](json& d) { d["buffers"][0].erase("byteLength"); }),
      refused("second buffer without data", "buffer 1 has neither a URI nor the BIN chunk",
              [](json& d) {
                d["buffers"].push_back({{"byteLength", 4}});
              }),
      refused("data URI shorter than its byteLength", "buffer 1 claims more bytes than it holds",
              [](json& d) {
                d["buffers"].push_back({{"byteLength", 16}, {"uri", "data:application/octet-stream;base64,AAAA"}});
              }),
      refused("data URI that is not base64", "buffer 1 is no base64 data URI",
              [](json& d) {
                d["buffers"].push_back({{"byteLength", 1}, {"uri", "data:application/octet-stream,A"}});
              }),
      refused("view starting past its buffer", "buffer view 3 reaches past its buffer",
              [](json& d) { d["bufferViews"][kAlong]["byteOffset"] = 1000000; }),
      refused("view longer than its buffer", "buffer view 3 reaches past its buffer",
              [](json& d) { d["bufferViews"][kAlong]["byteLength"] = 100000000; }),
      refused("view offset and length wrapping", "buffer view 3 reaches past its buffer",
              [](json& d) {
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
      refused("values of the wrong shape", "animation 0 has values of the wrong type",
              [](json& d) { d["accessors"][kAlong]["type"] = "VEC2"; }),
      refused("cubic spline without tangents", "animation 0 has fewer values than times",
              [](json& d) { d["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE"; }),
      refused("cubic spline times without a view wrapping the needed count", "animation 0 has fewer values than times",
              [](json& d) {
                d["animations"][0]["samplers"][0]["interpolation"] = "CUBICSPLINE";
                d["accessors"][kTimes].erase("bufferView");
                d["accessors"][kTimes]["count"] = uint64_t{6148914691236517206};  // times 3 wraps to 2
              }),
      refused("primitive attributes of different lengths", "mesh 0 has attributes of different lengths",
              [](json& d) { d["accessors"][kUvs]["count"] = 2; }),
      refused("skin with fewer matrices than joints", "skin 0 has too few matrices",
              [](json& d) {
                d["skins"] = {{{"joints", {0, 1}}, {"inverseBindMatrices", kTimes}}};
              }),
      refused("JSON nested past the limit", "JSON nests deeper than 64 levels", nullptr, 64),
      refused("JSON nested a hundred thousand deep", "JSON nests deeper than 64 levels", nullptr, 100000),
  };
}

std::vector<Damage> soundOddities() {
  return {
      walking("JSON nested up to the limit", nullptr, 63),
      walking("brackets inside strings",
              [](json& d) {
                d["extras"] = {{"text", std::string(5000, '[') + "\\\"{"}};
              }),
      walking("accessor without a view", [](json& d) { d["accessors"][kAlong].erase("bufferView"); }),
      walking("explicit stride", [](json& d) { d["bufferViews"][kPositions]["byteStride"] = 12; }),
      walking("sparse values", [](json& d) { d["accessors"][kAlong]["sparse"] = sparseOnValues(1, 5121); }),
      walking("data URI buffer",
              [](json& d) {
                d["buffers"].push_back({{"byteLength", 3}, {"uri", "data:application/octet-stream;base64,AAAA"}});
              }),
  };
}

}  // namespace gltf_fixture
