// Each creating or replacing method of `_creator` called past what the engine holds, on
// Filament's OpenGL backend: every call past the room is refused with a line naming what, the
// count and the limit, the frames after draw, and what the engine frees comes back. Before, each
// of these ended the runner (a handle from a full pool, or a frame past the command queue). The
// methods the engine's own frames hide are called in one script turn without a frame between,
// several methods to a runner, each on an engine of its own.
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
  const char* method;  // a maker of sweep.js
  int count;
  // What the refusal line starts with (empty: nothing is refused).
  std::string refusal;
  // A model loaded first (none: empty), and whether its animations are asked for.
  std::vector<uint8_t> model;
  bool animate = false;
  // The count under the sanitizers, where calls cost several times more (0: `count`).
  int sanitizedCount = 0;
};

#ifdef ENGINE_LIMITS_SANITIZED
int countHere(const Sweep& sweep) { return sweep.sanitizedCount != 0 ? sweep.sanitizedCount : sweep.count; }
#else
int countHere(const Sweep& sweep) { return sweep.count; }
#endif

// Sweeps run one after another by one runner.
struct Shard {
  const char* name;
  std::vector<Sweep> sweeps;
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

std::string modelFile(size_t i) { return "model-" + std::to_string(i) + ".glb"; }

vantrel::testing::ScriptRun runSweeps(const std::string& name, const std::vector<Sweep>& sweeps) {
  const std::string prelude = ::testing::TempDir() + "engine_limits_" + name + ".js";
  {
    std::ofstream out(prelude);
    out << "const CASES = [\n";
    for (size_t i = 0; i < sweeps.size(); ++i) {
      const Sweep& sweep = sweeps[i];
      out << "  {method: \"" << sweep.method << "\", count: " << countHere(sweep);
      if (!sweep.model.empty()) out << ", model: \"" << modelFile(i) << "\"";
      if (sweep.animate) out << ", animate: true";
      out << "},\n";
    }
    out << "];\n";
  }
  vantrel::testing::RunnerScript script;
  script.name = "sweep.js";
  script.parts = {vantrel::testing::sharedChecksFile(), prelude, ENGINE_LIMITS_SCRIPTS_DIR "/sweep.js"};
  script.environment = {"VANTREL_3D_BACKEND="};
  script.folderIsAppResources = true;
  script.timeoutSeconds = 240;
  script.fixtures = [&sweeps](const std::filesystem::path& folder) {
    vantrel::testing::copyTestResources(folder);
    writeFile(folder / "one.png", gltf_fixture::png(255, 255, 255, 1));
    for (size_t i = 0; i < sweeps.size(); ++i) {
      if (!sweeps[i].model.empty()) writeFile(folder / modelFile(i), sweeps[i].model);
    }
  };
  return vantrel::testing::runScript(script);
}

// What the runner printed from sweep `index`'s "CASE" line to the next one's.
std::string sectionOf(const std::string& output, size_t index) {
  size_t at = std::string::npos;
  for (size_t i = 0; i <= index; ++i) {
    at = output.find("\nCASE ", at == std::string::npos ? 0 : at + 1);
    if (at == std::string::npos) return {};
  }
  const size_t end = output.find("\nCASE ", at + 1);
  return output.substr(at, end == std::string::npos ? std::string::npos : end - at);
}

bool hasLineStarting(const std::string& output, const std::string& start) {
  return output.rfind(start, 0) == 0 || output.find("\n" + start) != std::string::npos;
}

void expectSwept(const Sweep& sweep, const std::string& section) {
  SCOPED_TRACE(sweep.name);
  ASSERT_FALSE(section.empty()) << "never ran";
  const Counts counts = countsOf(section);
  if (sweep.refusal.empty()) {
    EXPECT_EQ(section.find(" refused: "), std::string::npos) << section;
    EXPECT_EQ(counts.made, countHere(sweep)) << section;
  } else if (sweep.count > 0) {
    EXPECT_TRUE(hasLineStarting(section, sweep.refusal)) << sweep.refusal << "\n" << section;
    EXPECT_GT(counts.made, 0) << section;
    EXPECT_GT(counts.refused, 0) << section;
  } else {
    EXPECT_TRUE(hasLineStarting(section, sweep.refusal)) << sweep.refusal << "\n" << section;
  }
  // What the engine frees comes back: as many made again after the destruction.
  if (counts.again >= 0) {
    EXPECT_EQ(counts.again, counts.made) << section;
  }
}

void expectAllSwept(const std::vector<Sweep>& sweeps, const vantrel::testing::ScriptRun& run) {
  ASSERT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
  const std::string output = "\n" + run.output;
  for (size_t i = 0; i < sweeps.size(); ++i) expectSwept(sweeps[i], sectionOf(output, i));
}

void PrintTo(const Sweep& sweep, std::ostream* out) { *out << sweep.name; }
void PrintTo(const Shard& shard, std::ostream* out) { *out << shard.name; }

class EngineLimitsOnGl : public ::testing::TestWithParam<Sweep> {};

TEST_P(EngineLimitsOnGl, CallsPastTheRoomAreRefusedAndTheFramesStillDraw) {
  const std::vector<Sweep> sweeps = {GetParam()};
  expectAllSwept(sweeps, runSweeps(GetParam().method, sweeps));
}

class EngineLimitsInOneTurnOnGl : public ::testing::TestWithParam<Shard> {};

TEST_P(EngineLimitsInOneTurnOnGl, EachMethodCalledInOneTurnIsRefusedPastTheRoomAndTheFramesStillDraw) {
  expectAllSwept(GetParam().sweeps, runSweeps(GetParam().name, GetParam().sweeps));
}

const std::string kScript = "[creator-gl] ";
const std::string kModel = "[GLB] model refused: ";

const std::vector<uint8_t>& enemy() {
  // The spawner's enemy: 21 nodes drawing one triangle with one material.
  static const std::vector<uint8_t> model = gltf_fixture::build({.nodes = 21});
  return model;
}

INSTANTIATE_TEST_SUITE_P(
    EveryCreatingMethod, EngineLimitsOnGl,
    ::testing::Values(
        Sweep{"Materials", "createMaterial", 11000, kScript + "createMaterial refused: "},
        Sweep{"Meshes", "setMesh", 5000, kScript + "setMesh refused: "},
        Sweep{"OneEntitysMeshMadeAgain", "setMeshOnOne", 6000, ""},
        Sweep{"Textures", "createTexture", 20000, kScript + "createTexture refused: it needs 1 vertex buffers and textures"},
        Sweep{"Scenes", "createScene", 4000, kScript + "createScene refused: "},
        Sweep{"ParticleSystems", "createParticleSystem", 7000, kScript + "createParticleSystem refused: "},
        Sweep{"RenderModesOfAFullEngineSwitchedInOneUpdate", "switchRenderMode", 1000, ""},
        Sweep{"Entities", "createEntity", 135000, kScript + "createEntity refused: it needs 1 entities"},
        Sweep{"MeshesBesideA2047PrimitiveModel", "setMesh", 1100,
              kScript + "setMesh refused: it needs 2 index and attribute buffers", gltf_fixture::manyPrimitives(2047)},
        Sweep{"NineThousandMorphTargetsAnimated", "none", 0,
              kModel + "it needs 9008 index and attribute buffers", gltf_fixture::morphTargets(1, 9000), true},
        Sweep{"FourHundredNodesOfOneSkinDrawn", "none", 0, kModel + "each frame would record ",
              gltf_fixture::skinnedNodes(400, 256), true}),
    [](const ::testing::TestParamInfo<Sweep>& sweep) { return std::string(sweep.param.name); });

// Every other method that makes or replaces an engine object, in shards of about equal time. Under
// the sanitizers, methods that only make entities and their components stop at 5,000.
INSTANTIATE_TEST_SUITE_P(
    EveryMethodInOneTurn, EngineLimitsInOneTurnOnGl,
    ::testing::Values(
        Shard{"EntitiesAndModels",
              {Sweep{"EntityClones", "cloneEntity", 20000, "", {}, false, 5000},
               Sweep{"ModelClones", "cloneGlb", 2000, "[GLB] clone refused: ", enemy()},
               Sweep{"ModelLoads", "createGlb", 200, kModel, gltf_fixture::manyPrimitives(60)},
               Sweep{"SunLights", "createSunLight", 20000, "", {}, false, 5000},
               Sweep{"OneEntitysSunLightMadeAgain", "createSunLightOnOne", 20000, ""},
               Sweep{"Cameras", "attachCameraToAR", 20000, "", {}, false, 5000}}},
        Shard{"TexturesWarmUpsAndEngines",
              {Sweep{"CanvasTextures", "createTextureFromCanvas", 20000, kScript + "createTexture refused: "},
               Sweep{"VideoTextures", "createMediaPlayerTexture", 20000, kScript + "createMediaPlayerTexture refused: "},
               Sweep{"CanvasTextureUpdates", "updateTextureFromCanvas", 20000, ""},
               Sweep{"WarmUps", "warmRender", 100, ""},
               Sweep{"Engines", "createEngine", 3, ""}}},
        Shard{"Replacements",
              {Sweep{"CanvasTextureResizes", "updateTextureFromCanvasResized", 20000, ""},
               Sweep{"Skyboxes", "setSkybox", 20000, ""},
               // Each reads and uploads the runtime's image-based light (126 KiB): 20,000 take
               // about 15 s, and several times that under the sanitizers.
               Sweep{"ImageBasedLights", "setDefaultIbl", 20000, "", {}, false, 300}}}),
    [](const ::testing::TestParamInfo<Shard>& shard) { return std::string(shard.param.name); });

}  // namespace
