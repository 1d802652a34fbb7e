/*
 * Writes the shared check.js followed by the named script into a fresh folder under /tmp, runs the
 * script runner on that copy with the given environment prefix and a 60-second timeout, and
 * collects everything the run prints. The result carries that text and the exit code, or -1 when
 * the folder could not be made or the run did not exit normally. The folder is removed afterwards.
 */
#include "run_script.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace bridges3d {
namespace {

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

}  // namespace

RunResult runScript(const std::string& name, const std::string& environment) {
  RunResult result;
  // mkdtemp rewrites the XXXXXX in place, so the name must be a writable array; on failure the
  // result keeps its empty output and status -1.
  char folder[] = "/tmp/bridges3d-XXXXXX";
  if (mkdtemp(folder) == nullptr) return result;
  const std::string path = std::string(folder) + "/" + name;
  {
    std::ofstream out(path, std::ios::binary);
    out << readFile(BRIDGES_3D_SCRIPTS_DIR "/check.js") << "\n" << readFile(std::string(BRIDGES_3D_SCRIPTS_DIR "/") + name);
  }
  const std::string command =
      environment + " " + VANTREL_SCRIPT_BINARY + " --timeout 60 " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
    const int status = pclose(pipe);
    // A run ended by a signal reports -1 rather than an exit code.
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::remove_all(folder);
  return result;
}

}  // namespace bridges3d
