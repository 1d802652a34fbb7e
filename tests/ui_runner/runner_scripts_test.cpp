// Script files run by vantrel-script: each exits with its number of failed checks and prints
// what failed.

#include "runner_script.h"

#include <gtest/gtest.h>

namespace {

using vantrel::testing::runCheckedScript;
using vantrel::testing::scriptTestName;

// Each value in the instantiation below becomes its own case, and GetParam hands that case its
// script file name.
class RunnerScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(RunnerScripts, PassAllChecks) {
  // A nonzero status fails the case, and the run's captured output goes with the failure to show
  // which checks broke.
  const auto result = runCheckedScript(RUNNER_SCRIPTS_DIR, GetParam());
  EXPECT_EQ(result.status, 0) << result.output;
}

// scriptTestName turns each file name into the case's reported name, not an index. A new script
// only needs its file name added to this list.
INSTANTIATE_TEST_SUITE_P(Files, RunnerScripts,
                         ::testing::Values("view_animations.js", "hosting.js", "buttons.js", "scrollables.js",
                                           "vlists.js", "vlist_rows.js", "removal.js", "text_editing.js", "text_nodes.js",
                                           "text_focus.js", "style_getters.js", "padded_text.js", "return_key.js",
                                           "native_nodes.js", "sweep_faults.js"),
                         [](const auto& file) { return scriptTestName(file.param); });

}  // namespace
