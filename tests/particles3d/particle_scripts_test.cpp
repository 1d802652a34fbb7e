// Script files run by the headless runner on the no-op 3D backend: each exits with its number of
// failed checks. The shared checks are put in front of each.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

vantrel::testing::ScriptRun runParticleScript(const std::string& name) {
  return vantrel::testing::runCheckedScript(PARTICLE_SCRIPTS_DIR, name, {"VANTREL_3D_BACKEND=noop"});
}

class ParticleScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(ParticleScripts, PassesEveryCheck) {
  const auto result = runParticleScript(GetParam());
  EXPECT_EQ(result.status, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, ParticleScripts, ::testing::Values("noise.js", "particles.js"));

TEST(ParticleScriptOutput, ConfigurationMessagesKeepTheirPlaceAmongTheScriptsLines) {
  const auto result = runParticleScript("particles.js");
  const std::string expected =
      "config begins\n"
      "[particles] rate: bad record\n"
      "[particles] config: truncated record\n"
      "config ends\n";
  EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
}

}  // namespace
