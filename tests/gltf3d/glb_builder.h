#pragma once
// GLB models built in code for the glTF tests and benchmarks: nodes, a triangle, animations that
// move node 0 along x (x = seconds into the animation, so a pose shows its time), and images of
// several kinds.

#include <nlohmann/json_fwd.hpp>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace gltf_fixture {

enum class Image { None, Png, Jpeg, Ktx2, BrokenPng, ExternalUri };

struct Animation {
  std::string name;
  float duration = 1;
};

struct Model {
  // Node 0 holds the triangle; nodes 1.. are its children in a chain (node i under node i - 1).
  int nodes = 1;
  std::vector<Animation> animations;
  // Every animation moves every node: node 0 along x as above, the others along y.
  Image image = Image::None;
  // The material's colour (unlit, so it shows as it is).
  float colour[4] = {1, 0, 0, 1};
  // Extra triangles of padding geometry, to make large models.
  size_t extraTriangles = 0;
  // A buffer naming an outside file.
  bool externalBuffer = false;
  // The side of a PNG image in pixels.
  int imageSide = 2;
  // Moves the bounding box the model declares along x (the geometry stays), for culling.
  float boundsShift = 0;
  // Lists nested this deep under the document's "extras" (written as text, not through a JSON
  // library that would recurse).
  int extrasNesting = 0;
  // In place of the triangle: positions (x, y, z each) in the node's plane, drawn with this
  // primitive mode (none: the default, triangles) and these indices (none: not indexed).
  std::vector<float> positions;
  std::optional<int> mode;
  std::vector<uint32_t> indices;
  // Changes the finished document before it is written (damaged offsets, lengths, indices...).
  // Accessors: 0 positions, 1 UVs (one per vertex), then per animation its times (2 floats) and
  // values for node 0 and the other nodes (2 VEC3 each), then the indices (unsigned ints).
  // Without an image buffer view i holds accessor i.
  std::function<void(nlohmann::json&)> edit;
};

std::vector<uint8_t> build(const Model& model);

// The GLB with its JSON chunk replaced by the text (the BIN chunk kept).
std::vector<uint8_t> withJsonText(const std::vector<uint8_t>& glb, std::string text);

// A small image: 2 x 2 opaque pixels of the colour.
std::vector<uint8_t> png(uint8_t r, uint8_t g, uint8_t b, int side = 2);

}  // namespace gltf_fixture
