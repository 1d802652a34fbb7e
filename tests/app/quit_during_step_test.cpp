// quit() from a 2D world whose fixed steps each take long, through vantrel-script with frames
// drawn as in a window: the frame whose update quits steps no further, and no later frame runs
// before the world is left.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

namespace fs = std::filesystem;

TEST(QuitDuringALongStep, NoFurtherStepOrFrameRuns) {
  vantrel::testing::RunnerScript script =
      vantrel::testing::checkedScript(VANTREL_APP_TEST_FIXTURES, {"quit_during_long_step.js"});
  script.runnerArguments = {"--frames"};
  script.fixtures = [](const fs::path& folder) {
    fs::copy_file(VANTREL_APP_TEST_FIXTURES "/quit_during_long_step_project.js",
                  folder / "quit_during_long_step_project.js");
  };
  const vantrel::testing::ScriptRun run = vantrel::testing::runScript(script);
  EXPECT_EQ(run.status, 0) << run.output;
}

}  // namespace
