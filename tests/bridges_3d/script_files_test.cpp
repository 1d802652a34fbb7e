// Script files run by the headless runner on the no-op 3D backend: each exits with its number
// of failed checks. The shared checks are put in front of each script.

#include "runner_script.h"

#include <gtest/gtest.h>

namespace {

class Bridge3dScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(Bridge3dScripts, PassesEveryCheck) {
  const auto result = vantrel::testing::runCheckedScript(BRIDGES_3D_SCRIPTS_DIR, GetParam(), {"VANTREL_3D_BACKEND=noop"});
  EXPECT_EQ(result.status, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, Bridge3dScripts, ::testing::Values("entities.js", "visibility.js", "callbacks.js", "frames.js",
                                                                     "frame_changes.js", "nested_walks.js",
                                                                     "non_finite_3d.js", "converted_once_3d.js"));

}  // namespace
