// The 3D view and the AR host interface through vantrel-script: script files that drive the
// runner's 3D view and AR functions (test.render3d, test.ar*, with test.pixel and test.mouse), each
// exiting with its number of failed checks and printing what failed.

#include "runner_script.h"

#include <gtest/gtest.h>

namespace {

using vantrel::testing::runCheckedScript;
using vantrel::testing::scriptTestName;

class Runner3DViewScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(Runner3DViewScripts, PassAllChecks) {
  const auto result = runCheckedScript(SCRIPTS_3D_VIEW_DIR, GetParam());
  EXPECT_EQ(result.status, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, Runner3DViewScripts,
                         ::testing::Values("view_3d.js", "ar_controllers.js", "scripts_in_frames.js"),
                         [](const auto& file) { return scriptTestName(file.param); });

}  // namespace
