#pragma once
// Shared set-up of the 3D layer tests: a fresh layer per test, entities and materials built
// straight on the engine, the test materials and the runtime resources beside the executable.

#include "creator3d.h"
#include "layer_state.h"

#include <gtest/gtest.h>
#include <utils/Entity.h>

#include <filesystem>
#include <string>
#include <vector>

namespace filament {
class Material;
class MaterialInstance;
}  // namespace filament

namespace creator3d::test {

// Empties every table and slot of the layer, destroying the engine if there is one.
void resetLayer();

// A layer on the no-op backend (no display, no pixels).
class NoopLayer : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
};

// The runtime resource folder beside this executable.
std::filesystem::path sdkResourceFolder();
// A file of the test resource folder, else of the runtime resource folder.
std::vector<uint8_t> readResource(const std::string& fileName);

// An entity with a transform (and a parent when given).
EntityId makeEntity(EntityId parent = 0);
// A material from a compiled package of the test resource folder, and a new instance of it adopted
// by the layer.
filament::Material* loadMaterial(const std::string& name);
filament::MaterialInstance* adoptInstance(filament::Material* material);
// A flat square facing +Z from (x0, y0) to (x1, y1) at depth z, drawn with the instance.
EntityId makeQuad(filament::MaterialInstance* instance, float x0, float y0, float x1, float y1, float z);

}  // namespace creator3d::test
