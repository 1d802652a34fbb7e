// A project that fails to start gives back what it took of the world that opened it: the 2D and
// 3D callbacks kept one per process and the open 2D and 3D scenes, on restart and on run; a 3D
// engine it built stays, without the old engine's scene.
// Through the runner on the no-op 3D backend; the script exits with its number of failed checks.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

TEST(FailedStart, TheWorldKeptHasItsCallbacksAndScenesAgain) {
  const std::string scripts = RUNNER_SCRIPTS_DIR;
  RunnerScript script;
  script.name = "failed_start.js";
  script.parts = {sharedChecksFile(), scripts + "/broken_start.js", scripts + "/failed_start.js"};
  script.environment = {"VANTREL_3D_BACKEND=noop"};
  script.folderIsAppResources = true;
  script.fixtures = [&scripts](const fs::path& folder) {
    for (const char* what : {"scenes", "engine"}) {
      std::ifstream broken(scripts + "/broken_start.js");
      const std::string name = std::string(what) == "engine" ? "broken_engine.js" : "broken.js";
      std::ofstream(folder / name) << broken.rdbuf() << "\nstartBroken(\"" << what << "\");\n";
    }
  };
  const ScriptRun result = runScript(script);
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_EQ(result.output.find("FAIL"), std::string::npos) << result.output;
}

}  // namespace
}  // namespace vantrel::testing
