// Pick scripts through vantrel-script on the no-op 3D backend: the _creator pick methods, and
// presses on the runner's 3D view through test.mouse. Each exits with its number of failed checks.
#include "runner_script.h"

#include <gtest/gtest.h>

namespace {

using vantrel::testing::scriptTestName;

class PickScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(PickScripts, PassEveryCheck) {
  vantrel::testing::RunnerScript script;
  script.name = GetParam();
  script.parts = {vantrel::testing::sharedChecksFile(), PICK3D_SCRIPTS_DIR "/pick_scene.js",
                  std::string(PICK3D_SCRIPTS_DIR "/") + GetParam()};
  script.environment = {"VANTREL_3D_BACKEND=noop"};
  const auto result = vantrel::testing::runScript(script);
  EXPECT_EQ(result.status, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, PickScripts, ::testing::Values("pick_methods.js", "pick_pointer.js"),
                         [](const auto& file) { return scriptTestName(file.param); });

}  // namespace
