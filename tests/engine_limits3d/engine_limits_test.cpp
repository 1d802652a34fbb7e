// Each creating method of `_creator` called past what the engine holds, on Filament's OpenGL
// backend: every call past the room is refused with a line naming what, the count and the limit,
// the frames after draw, and what the engine frees comes back. Before, each of these ended the
// runner (a handle from a full pool, or a frame past the command queue).
#include "glb_hostile.h"
#include "runner_script.h"
#include "test_resources.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <ostream>
#include <regex>
#include <string>
#include <vector>

namespace {

struct Sweep {
  const char* name;
  const char* method;  // the value of CASE
  int count;
  // What the refusal line starts with (empty: nothing is refused).
  std::string refusal;
  // A model loaded first (none: empty), and whether its animations are asked for.
  std::vector<uint8_t> model;
  bool animate = false;
};

struct Counts {
  long made = -1;
  long refused = -1;
  long again = -1;
  long model = -1;
};

long number(const std::string& output, const std::string& key) {
  std::smatch found;
  if (!std::regex_search(output, found, std::regex("(^|\n)" + key + " (-?[0-9]+)"))) return -1;
  return std::stol(found[2]);
}

Counts countsOf(const std::string& output) {
  std::smatch found;
  Counts counts;
  if (std::regex_search(output, found, std::regex("MADE ([0-9]+) REFUSED ([0-9]+)"))) {
    counts.made = std::stol(found[1]);
    counts.refused = std::stol(found[2]);
  }
  counts.again = number(output, "AGAIN");
  counts.model = number(output, "MODEL");
  return counts;
}

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                              static_cast<std::streamsize>(bytes.size()));
}

vantrel::testing::ScriptRun runSweep(const Sweep& sweep) {
  const std::string prelude = ::testing::TempDir() + "engine_limits_" + sweep.method + ".js";
  {
    std::ofstream out(prelude);
    out << "const CASE = \"" << sweep.method << "\";\nconst COUNT = " << sweep.count << ";\n";
    if (!sweep.model.empty()) out << "const MODEL = \"model.glb\";\n";
    if (sweep.animate) out << "const ANIMATE = true;\n";
  }
  vantrel::testing::RunnerScript script;
  script.name = "sweep.js";
  script.parts = {vantrel::testing::sharedChecksFile(), prelude, ENGINE_LIMITS_SCRIPTS_DIR "/sweep.js"};
  script.environment = {"VANTREL_3D_BACKEND="};
  script.folderIsAppResources = true;
  script.timeoutSeconds = 240;
  script.fixtures = [&sweep](const std::filesystem::path& folder) {
    vantrel::testing::copyTestResources(folder);
    writeFile(folder / "one.png", gltf_fixture::png(255, 255, 255, 1));
    if (!sweep.model.empty()) writeFile(folder / "model.glb", sweep.model);
  };
  return vantrel::testing::runScript(script);
}

bool hasLineStarting(const std::string& output, const std::string& start) {
  return output.rfind(start, 0) == 0 || output.find("\n" + start) != std::string::npos;
}

void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.name; }

class EngineLimitsOnGl : public ::testing::TestWithParam<Sweep> {};

TEST_P(EngineLimitsOnGl, CallsPastTheRoomAreRefusedAndTheFramesStillDraw) {
  const Sweep& sweep = GetParam();
  const vantrel::testing::ScriptRun run = runSweep(sweep);
  ASSERT_EQ(run.status, 0) << run.output;
  const Counts counts = countsOf(run.output);
  if (sweep.refusal.empty()) {
    EXPECT_EQ(run.output.find(" refused: "), std::string::npos) << run.output;
    EXPECT_EQ(counts.made, sweep.count) << run.output;
  } else if (sweep.count > 0) {
    EXPECT_TRUE(hasLineStarting(run.output, sweep.refusal)) << sweep.refusal << "\n" << run.output;
    EXPECT_GT(counts.made, 0) << run.output;
    EXPECT_GT(counts.refused, 0) << run.output;
  } else {
    EXPECT_TRUE(hasLineStarting(run.output, sweep.refusal)) << sweep.refusal << "\n" << run.output;
  }
  // What the engine frees comes back: as many made again after the destruction.
  if (counts.again >= 0) {
    EXPECT_EQ(counts.again, counts.made) << run.output;
  }
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
}

const std::string kScript = "[creator-gl] ";
const std::string kModel = "[GLB] model refused: ";

INSTANTIATE_TEST_SUITE_P(
    EveryCreatingMethod, EngineLimitsOnGl,
    ::testing::Values(
        Sweep{"Materials", "createMaterial", 11000, kScript + "createMaterial refused: "},
        Sweep{"Meshes", "setMesh", 5000, kScript + "setMesh refused: "},
        Sweep{"OneEntitysMeshMadeAgain", "setMeshOnOne", 6000, ""},
        Sweep{"Textures", "createTexture", 20000, kScript + "createTexture refused: it needs 1 vertex buffers and textures"},
        Sweep{"Scenes", "createScene", 4000, kScript + "createScene refused: "},
        Sweep{"ParticleSystems", "createParticleSystem", 7000, kScript + "createParticleSystem refused: "},
        Sweep{"Entities", "createEntity", 135000, kScript + "createEntity refused: it needs 1 entities"},
        Sweep{"MeshesBesideA2047PrimitiveModel", "setMesh", 1100,
              kScript + "setMesh refused: it needs 2 index and attribute buffers", gltf_fixture::manyPrimitives(2047)},
        Sweep{"NineThousandMorphTargetsAnimated", "none", 0,
              kModel + "it needs 9008 index and attribute buffers", gltf_fixture::morphTargets(1, 9000), true},
        Sweep{"FourHundredNodesOfOneSkinDrawn", "none", 0, kModel + "each frame would record ",
              gltf_fixture::skinnedNodes(400, 256), true}),
    [](const ::testing::TestParamInfo<Sweep>& sweep) { return std::string(sweep.param.name); });

}  // namespace
