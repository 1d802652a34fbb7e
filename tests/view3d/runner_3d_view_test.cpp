// The 3D view and the AR host interface through vantrel-script: script files that drive the
// runner's 3D view and AR functions (test.render3d, test.ar*, with test.pixel and test.mouse), each
// exiting with its number of failed checks and printing what failed.

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

struct RunResult {
  std::string output;
  int status = -1;
};

// The runner's shared checks are prepended so each file stays a plain script.
RunResult runScript(const std::string& name) {
  RunResult result;
  std::ifstream helpers(RUNNER_CHECKS_FILE);
  std::ifstream body(std::string(SCRIPTS_3D_VIEW_DIR) + "/" + name);
  if (!helpers || !body) {
    result.output = "missing script " + name;
    return result;
  }
  std::ostringstream code;
  code << helpers.rdbuf() << "\n" << body.rdbuf();
  char path[] = "/tmp/vantrel-3d-view-script-XXXXXX.js";
  const int fd = mkstemps(path, 3);
  if (fd < 0) return result;
  const std::string text = code.str();
  const bool written = write(fd, text.data(), text.size()) == static_cast<ssize_t>(text.size());
  close(fd);
  if (written) {
    const std::string command = std::string(VANTREL_SCRIPT_BINARY) + " --timeout 60 " + path + " 2>&1";
    if (FILE* pipe = popen(command.c_str(), "r")) {
      char buffer[4096];
      size_t read = 0;
      while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
      const int status = pclose(pipe);
      result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
  }
  std::remove(path);
  return result;
}

class Runner3DViewScripts : public ::testing::TestWithParam<const char*> {};

TEST_P(Runner3DViewScripts, PassAllChecks) {
  const RunResult result = runScript(GetParam());
  EXPECT_EQ(result.status, 0) << result.output;
}

std::string scriptName(const ::testing::TestParamInfo<const char*>& param) {
  std::string out;
  for (const char* c = param.param; *c != '\0' && *c != '.'; ++c)
    if (std::isalnum(static_cast<unsigned char>(*c))) out += *c;
  return out;
}

INSTANTIATE_TEST_SUITE_P(Files, Runner3DViewScripts, ::testing::Values("view_3d.js", "ar_controllers.js"), scriptName);

}  // namespace
