#pragma once
// Models whose documents lie about their data: each names a range, index or shape that the
// loader would follow past the bytes the GLB holds. Built on a model with two nodes and one
// animation "Walk" (see glb_builder.h for the accessor and buffer view numbers).

#include "glb_builder.h"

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

}  // namespace gltf_fixture
