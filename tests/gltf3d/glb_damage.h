#pragma once
// Models whose documents lie about their data: each names a range, index or shape that the
// loader would follow past the bytes the GLB holds. Built on a model with two nodes and one
// animation "Walk" (see glb_builder.h for the accessor and buffer view numbers).

#include "glb_builder.h"

#include <cstdint>
#include <string>
#include <vector>

namespace gltf_fixture {

struct Damage {
  std::string name;
  Model model;
  // What the refusal says, after "[GLB] model refused: ".
  std::string reason;
};

// Every damage the loader must refuse.
std::vector<Damage> refusedDamage();

// Unusual but sound documents the loader must still take.
std::vector<Damage> soundOddities();

// Sound documents that the loader cannot take as they are, so they reach it changed: accessors
// without a buffer view or with sparse data read by meshes and skins, texture coordinate sets
// past 7, no scenes, attributes of the application's own, morph targets of texture coordinates,
// strips, loops and fans (a strip too short to draw beside a triangle goes).
std::vector<Damage> repairedOddities();

// Animations whose key times or values have no buffer view of their own, or sparse data: the
// loader's animator reads times from their view, so they reach it written out. Small ones play
// (damage.reason empty: node 0 at poseAtQuarter a quarter of a second in, the animation lasting
// duration, node 0's last key at x = lastX); huge ones are refused with damage.reason.
struct AnimationKeys {
  Damage damage;
  float poseAtQuarter = 0;
  float duration = 0;
  float lastX = 0;
};
std::vector<AnimationKeys> animationKeysWithoutViews();

// A model's bytes that must be refused, with what the refusal says after "[GLB] model refused: ".
struct RefusedFile {
  std::string name;
  std::vector<uint8_t> bytes;
  std::string reason;
};

// Every refusal that loading bytes can meet: the damage above and bytes that are no glTF the
// loader can read.
std::vector<RefusedFile> refusedFiles();

// The square from (-0.5, -0.5) to (0.5, 0.5) as four corners: bottom left, bottom right, top
// right, top left (counter-clockwise, facing +z).
std::vector<float> squareCorners();

}  // namespace gltf_fixture
