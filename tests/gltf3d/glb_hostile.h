#pragma once
// Models written to make the loader read something else than the check before it: keys spelled
// with escapes over lying plain ones, primitives too short for the engine, one large image named
// many times; and the sweep of damaged models that every run must load or refuse with a line.

#include "glb_builder.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace gltf_fixture {

struct HostileFile {
  std::string name;
  std::vector<uint8_t> bytes;
  // After "[GLB] model refused: " when the model is refused; empty when it loads.
  std::string refusal;
  // A line the load prints besides (empty: none).
  std::string line;
};

// Each of these keys written twice in one object, the honest value under a spelling with an
// escape after a lie under the plain one: an accessor's count, an index accessor's component
// type, a texture coordinate set, an animation input's buffer view, and a buffer's URI, which
// names `outsideFile` (never to be opened) where the honest one is a data URI. Each loads.
std::vector<HostileFile> escapedKeyModels(const std::filesystem::path& outsideFile);

// Lit primitives too short for the engine's tangent job: a single point, a two-index strip, a
// one-vertex loop, such a strip beside a triangle, a line of two vertices.
std::vector<HostileFile> shortPrimitiveModels();

// A 4096 x 4096 PNG of one colour (about 64 KB) named by `names` images of the same bytes, or by
// as many images of different bytes when `distinct`.
std::vector<uint8_t> oneImageNamedManyTimes(int names, bool distinct);

// Models past what the engine takes, each small: one mesh of `primitives` one-triangle
// primitives of positions alone (12,000 in about 500 KB); a skin of `joints` joints on a mesh
// (or on no mesh); a chain of `depth` nodes; `colours` colour sets on one primitive; and node
// hierarchies that are no trees.
std::vector<uint8_t> manyPrimitives(size_t primitives);
std::vector<uint8_t> skinOfJoints(size_t joints, bool onMesh = true);
std::vector<uint8_t> nodeChain(size_t depth);
std::vector<uint8_t> colourSets(size_t colours);
// `primitives` one-triangle primitives of one mesh, each with `targets` morph targets moving its
// positions (each target names the positions again: 9,000 in about 150 KB); `nodes` nodes drawing
// one triangle, all skinned by one skin of `joints` joints.
std::vector<uint8_t> morphTargets(size_t primitives, size_t targets);
std::vector<uint8_t> skinnedNodes(size_t nodes, size_t joints);
enum class NotATree { TwoNodeCycle, TwoParents, SceneNamesAChild, ChildPastTheNodes };
std::vector<uint8_t> notATree(NotATree kind);

// The models above at and past each limit, with what each refusal says.
std::vector<HostileFile> engineLimitModels();

// Models whose animator or frames ask more than the engine has, loaded one after another into
// one engine: 9,000 morph targets on one triangle; 100 primitives of 100 targets; 50 primitives of
// 64 targets loaded 17 times (two fit); 400 nodes skinned by one skin of 256 joints.
std::vector<HostileFile> morphAndSkinModels();

// Every kind of damaged model: escaped keys over every field with every lie, and the lie under
// the escape; short primitives of every mode, count and material; shared images; the damage,
// oddities and refusals of glb_damage.h; the engine limit models, morph and skin models; bytes changed at random. Refusals are not predicted.
std::vector<HostileFile> damagedModelSweep(const std::filesystem::path& outsideFile);

// A small grey PNG of the given side compressed with zlib, grey level `level`.
std::vector<uint8_t> compressedPng(int side, uint8_t level);

}  // namespace gltf_fixture
