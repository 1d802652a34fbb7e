// Physics scripts run by the headless runner on the no-op 3D backend, frames driven with
// test.frame3d: each exits with its number of failed checks. The shared checks are put in front.

#include "runner_script.h"

#include <gtest/gtest.h>

namespace {

class PhysicsScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(PhysicsScripts, PassesEveryCheck) {
  const auto result = vantrel::testing::runCheckedScript(PHYSICS3D_SCRIPTS_DIR, GetParam(), {"VANTREL_3D_BACKEND=noop"});
  EXPECT_EQ(result.status, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, PhysicsScripts,
                         ::testing::Values("bodies.js", "characters.js", "settings_before_engine.js"));

}  // namespace
