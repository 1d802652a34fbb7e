// Script files run by the headless runner on the no-op 3D backend: each exits with its number of
// failed checks. The 3D bridge scripts' check.js is put in front of each.

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct RunResult {
  std::string output;
  int status = -1;
};

RunResult runScript(const std::string& name) {
  RunResult result;
  char folder[] = "/tmp/particles3d-XXXXXX";
  if (mkdtemp(folder) == nullptr) return result;
  const std::string path = std::string(folder) + "/" + name;
  {
    std::ofstream out(path, std::ios::binary);
    out << readFile(CHECK_SCRIPT) << "\n" << readFile(std::string(PARTICLE_SCRIPTS_DIR "/") + name);
  }
  const std::string command =
      std::string("VANTREL_3D_BACKEND=noop ") + VANTREL_SCRIPT_BINARY + " --timeout 60 " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::remove_all(folder);
  return result;
}

class ParticleScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(ParticleScripts, PassesEveryCheck) {
  const RunResult result = runScript(GetParam());
  EXPECT_EQ(result.status, 0) << result.output;
}

INSTANTIATE_TEST_SUITE_P(Files, ParticleScripts, ::testing::Values("noise.js", "particles.js"));

TEST(ParticleScriptOutput, ConfigurationMessagesKeepTheirPlaceAmongTheScriptsLines) {
  const RunResult result = runScript("particles.js");
  const std::string expected =
      "config begins\n"
      "[particles] rate: bad record\n"
      "[particles] config: truncated record\n"
      "config ends\n";
  EXPECT_NE(result.output.find(expected), std::string::npos) << result.output;
}

}  // namespace
