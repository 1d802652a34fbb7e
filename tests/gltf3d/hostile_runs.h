#pragma once
// Models loaded one after another by the script hostile.js in one headless runner, and what each
// load (and clone) printed: the runs of the hostile model tests.

#include "glb_hostile.h"
#include "runner_script.h"

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace gltf_fixture::runs {

// What one load printed, between "LOADING n" and "LOADED n root", and its clone's, between
// "CLONING n" and "CLONED n clone".
struct Load {
  bool done = false;
  long root = 0;
  std::vector<std::string> lines;
  bool cloned = false;
  long clone = 0;
  std::vector<std::string> cloneLines;
};

struct HostileRun {
  vantrel::testing::ScriptRun run;
  std::vector<HostileFile> files;
  std::map<size_t, Load> loads;
  bool outsideOpened = false;
  long peakMiB = 0;  // the runner's own peak resident memory
};

// How hostile.js runs: a new engine every so many models, each loaded model cloned, drawing on
// the GL backend (under the X display) into a swap chain of its own.
struct RunKind {
  int renewEvery = 40;
  int timeoutSeconds = 60;
  bool cloneEach = false;
  bool onGl = false;
};

// The models `make` gives (with the path of a file outside them, which nothing may open) loaded
// by hostile.js in one runner.
HostileRun loadAll(const std::string& name,
                   const std::function<std::vector<HostileFile>(const std::filesystem::path&)>& make,
                   const RunKind& kind = {});

// Whether one of the lines starts so.
bool hasLine(const std::vector<std::string>& lines, const std::string& prefix);

// Each model's load as its file says: refused with its line, or loaded with its line if any.
void expectAsTheFilesSay(const HostileRun& result);

}  // namespace gltf_fixture::runs
