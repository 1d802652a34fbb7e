// A spawner's enemies through the headless runner on Filament's OpenGL backend under the X display
// (also under the sanitizers): a 21-node model of one triangle and one material, each of 20 nodes
// drawing it, spawned by clones or by loads while only the newest ten live. Each destroyed enemy
// gives its room back, so every spawn is made and the engine's count after them all is what it
// was with ten alive (exactly: no slack). Before, each clone or load kept its room until the next
// createEngine, and the 95th spawn was refused.
#include "glb_builder.h"
#include "runner_script.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <ostream>
#include <string>
#include <vector>

namespace {

struct Spawns {
  const char* name;
  int count;
  bool loads;
};

void PrintTo(const Spawns& spawns, std::ostream* out) { *out << spawns.name; }

// 21 nodes in a chain, the first 20 drawing one triangle with one material: each frame records
// 8 KiB for it.
std::vector<uint8_t> enemy() {
  return gltf_fixture::build({.nodes = 21, .edit = [](nlohmann::json& document) {
                                for (int node = 1; node < 20; ++node) document["nodes"][node]["mesh"] = 0;
                              }});
}

class GlbSpawnsOnGl : public ::testing::TestWithParam<Spawns> {};

TEST_P(GlbSpawnsOnGl, EverySpawnIsMadeAndTheEngineHoldsWhatTheLivingHold) {
  const Spawns& spawns = GetParam();
  const std::string prelude = ::testing::TempDir() + "glb_spawns_" + spawns.name + ".js";
  std::ofstream(prelude) << "const COUNT = " << spawns.count << ";\nconst KEEP = 10;\nconst FRAME_EVERY = 10;\n"
                         << (spawns.loads ? "const LOADS = true;\n" : "");
  vantrel::testing::RunnerScript script;
  script.name = "spawns.js";
  script.parts = {vantrel::testing::sharedChecksFile(), GLTF3D_SCRIPTS_DIR "/glb_loading.js", prelude,
                  GLTF3D_SCRIPTS_DIR "/spawns.js"};
  script.environment = {"VANTREL_3D_BACKEND="};
  script.folderIsAppResources = true;
  script.timeoutSeconds = 240;
  script.fixtures = [](const std::filesystem::path& folder) {
    const std::vector<uint8_t> model = enemy();
    std::ofstream(folder / "enemy.glb", std::ios::binary)
        .write(reinterpret_cast<const char*>(model.data()), static_cast<std::streamsize>(model.size()));
  };
  const vantrel::testing::ScriptRun run = vantrel::testing::runScript(script);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("MADE " + std::to_string(spawns.count) + "\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(" refused: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(TenAlive, GlbSpawnsOnGl,
                         ::testing::Values(Spawns{"TwoThousandClones", 2000, false},
                                           Spawns{"FourHundredLoads", 400, true}),
                         [](const ::testing::TestParamInfo<Spawns>& spawns) { return std::string(spawns.param.name); });

}  // namespace
