// Script files run by vantrel-script: each exits with its number of failed checks and prints
// what failed.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
  std::string output;
  int status = -1;
};

// The shared checks are prepended so each file stays a plain script.
RunResult runScript(const std::string& name) {
  RunResult result;
  std::ifstream helpers(std::string(RUNNER_SCRIPTS_DIR) + "/check.js");
  std::ifstream body(std::string(RUNNER_SCRIPTS_DIR) + "/" + name);
  if (!helpers || !body) {
    result.output = "missing script " + name;
    return result;
  }
  std::ostringstream code;
  code << helpers.rdbuf() << "\n" << body.rdbuf();
  char path[] = "/tmp/vantrel-runner-script-XXXXXX.js";
  const int fd = mkstemps(path, 3);
  if (fd < 0) return result;
  const std::string text = code.str();
  if (write(fd, text.data(), text.size()) != static_cast<ssize_t>(text.size())) {
    close(fd);
    return result;
  }
  close(fd);
  const std::string command = std::string(VANTREL_SCRIPT_BINARY) + " --timeout 60 " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::remove(path);
  return result;
}

class RunnerScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(RunnerScripts, PassAllChecks) {
  const RunResult result = runScript(GetParam());
  EXPECT_EQ(result.status, 0) << result.output;
}

// Test names: the file names without their extension.
std::string scriptName(const ::testing::TestParamInfo<const char*>& param) {
  std::string name = param.param;
  std::string out;
  for (char c : name.substr(0, name.find('.')))
    if (std::isalnum(static_cast<unsigned char>(c))) out += c;
  return out;
}

INSTANTIATE_TEST_SUITE_P(Files, RunnerScripts,
                         ::testing::Values("view_animations.js", "hosting.js", "buttons.js", "scrollables.js",
                                           "vlists.js", "removal.js", "text_editing.js", "text_nodes.js",
                                           "text_focus.js"),
                         scriptName);

}  // namespace
