// Methods that replace an engine object, each called thousands of times in one script turn
// without a frame, through the headless runner on Filament's OpenGL backend under the X display
// (also under the sanitizers): each replacement takes its scene's or texture's one share in place
// of the old one and its commands are counted, so neither the command queue nor a handle pool
// fills; the frames after draw and the engine holds what it held before. Before, each of these
// loops ended the runner (a fault on the driver thread).
#include "runner_script.h"

#include <gtest/gtest.h>

#include <fstream>
#include <ostream>
#include <string>

namespace {

struct Loop {
  const char* name;
  const char* method;  // the value of CASE
  int count;
};

void PrintTo(const Loop& loop, std::ostream* out) { *out << loop.name; }

// Under the sanitizers each light's cube map costs about 100 times as much: a tenth of the loop,
// which still waits on the driver for room several times.
#if defined(__SANITIZE_ADDRESS__)
constexpr int kLights = 2000;
#else
constexpr int kLights = 20000;
#endif

class ReplacementsOnGl : public ::testing::TestWithParam<Loop> {};

TEST_P(ReplacementsOnGl, ALoopInOneTurnKeepsOneShareAndTheFramesDraw) {
  const Loop& loop = GetParam();
  const std::string prelude = ::testing::TempDir() + "replacements_" + loop.method + ".js";
  std::ofstream(prelude) << "const CASE = \"" << loop.method << "\";\nconst COUNT = " << loop.count << ";\n";
  vantrel::testing::RunnerScript script;
  script.name = "replacements.js";
  script.parts = {vantrel::testing::sharedChecksFile(), prelude, ENGINE3D_SCRIPTS_DIR "/replacements.js"};
  script.environment = {"VANTREL_3D_BACKEND="};
  script.timeoutSeconds = 240;
  const vantrel::testing::ScriptRun run = vantrel::testing::runScript(script);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("CALLED " + std::to_string(loop.count) + "\n"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find(" refused: "), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("ERROR: AddressSanitizer"), std::string::npos) << run.output;
}

INSTANTIATE_TEST_SUITE_P(InOneTurn, ReplacementsOnGl,
                         ::testing::Values(Loop{"SixThousandSkyboxes", "setSkybox", 6000},
                                           Loop{"TwentyThousandSkyboxesOfTheColourTheyHave", "sameSkybox", 20000},
                                           Loop{"TwentyThousandDefaultLights", "setDefaultIbl", kLights},
                                           Loop{"EightThousandResizingCanvasUpdates", "updateTextureFromCanvas", 8000}),
                         [](const ::testing::TestParamInfo<Loop>& loop) { return std::string(loop.param.name); });

}  // namespace
