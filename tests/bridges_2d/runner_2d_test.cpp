// The 2D view and bridge through vantrel-script: script files that drive the runner's 2D
// functions (test.render2d, test.resize, test.pixel, test.mouse), each exiting with its number
// of failed checks and printing what failed.

#include "runner_script.h"

#include <gtest/gtest.h>

namespace {

using vantrel::testing::runCheckedScript;
using vantrel::testing::scriptTestName;

class Runner2DScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(Runner2DScripts, PassAllChecks) {
  const auto result = runCheckedScript(SCRIPTS_2D_DIR, GetParam());
  EXPECT_EQ(result.status, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, Runner2DScripts,
                         ::testing::Values("view_2d.js", "world_release_2d.js", "close_in_frame_2d.js",
                                           "physics_limits_2d.js", "non_finite_2d.js", "converted_once_2d.js"),
                         [](const auto& file) { return scriptTestName(file.param); });

}  // namespace
