// Script files of this folder run by the headless runner on Filament's OpenGL backend under the X
// display; each exits with its number of failed checks. The 3D bridge scripts' check.js is put in
// front of each.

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
  char folder[] = "/tmp/materials3d-XXXXXX";
  if (mkdtemp(folder) == nullptr) return result;
  const std::string path = std::string(folder) + "/" + name;
  {
    std::ofstream out(path, std::ios::binary);
    out << readFile(CHECK_SCRIPT) << "\n" << readFile(std::string(MATERIAL_SCRIPTS_DIR "/") + name);
  }
  const std::string command =
      std::string("VANTREL_3D_BACKEND= ") + VANTREL_SCRIPT_BINARY + " --timeout 60 " + path + " 2>&1";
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

TEST(MaterialPixelScripts, MeshesDrawTheirParametersTexturesAndPrimitives) {
  const RunResult result = runScript("pixels.js");
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
