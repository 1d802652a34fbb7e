#pragma once
// Runs a script file of this folder through the headless runner, check.js put in front of it.

#include <string>

namespace bridges3d {

struct RunResult {
  std::string output;
  int status = -1;
};

// `environment` is prefixed to the command line ("NAME=value ...").
RunResult runScript(const std::string& name, const std::string& environment);

}  // namespace bridges3d
