// Script files run by the headless runner: each exits with its number of failed checks.

#include "runner_script.h"

#include <gtest/gtest.h>

namespace {

using vantrel::testing::runScriptFile;

TEST(CanvasScripts, Api) {
  const auto result = runScriptFile(CANVAS_SCRIPTS_DIR "/canvas_api.js");
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(CanvasScripts, Traps) {
  const auto result = runScriptFile(CANVAS_SCRIPTS_DIR "/traps.js");
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
