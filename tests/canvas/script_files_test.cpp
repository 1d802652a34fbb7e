// Script files run by the headless runner: each exits with its number of failed checks.

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <sys/wait.h>

namespace {

struct RunResult {
  std::string output;
  int status = -1;
};

RunResult runScript(const std::string& name) {
  RunResult result;
  const std::string command = std::string(VANTREL_SCRIPT_BINARY) + " --timeout 60 " + CANVAS_SCRIPTS_DIR "/" + name + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return result;
  char buffer[4096];
  size_t read = 0;
  while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
  const int status = pclose(pipe);
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return result;
}

TEST(CanvasScripts, Api) {
  const RunResult result = runScript("canvas_api.js");
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(CanvasScripts, Traps) {
  const RunResult result = runScript("traps.js");
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
