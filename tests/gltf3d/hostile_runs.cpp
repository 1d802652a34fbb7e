/*
 * Runs hostile.js once in the headless runner over a set of model files and collects what each
 * load and clone printed. loadAll writes a file outside the model folder and lets the caller's
 * maker build the models, which may name that file. It then writes a manifest of constants and
 * file names that is put in front of hostile.js, and watches the outside file with inotify while
 * the script runs. loadsOf splits the output into one Load per model, and expectAsTheFilesSay
 * checks each Load against its file's refusal and line through hasLine.
 */
#include "hostile_runs.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace gltf_fixture::runs {
namespace {

// Writes the bytes as they stand, replacing any earlier file at the path.
void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Watches a file for opens from creation to destruction.
class OpenWatch {
 public:
  // A non-blocking descriptor lets opened() return at once when no event is queued; if
  // inotify_init1 fails, fd_ stays -1 and watching() is false.
  void watch(const std::filesystem::path& file) {
    fd_ = inotify_init1(IN_NONBLOCK);
    if (fd_ >= 0) inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  // Any queued open or access event makes read return a positive count; with none, the
  // non-blocking read returns -1, so the answer is false.
  bool opened() const {
    alignas(inotify_event) char events[4096];
    return read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_ = -1;
};

// Only lines between a start marker and its end marker are kept; lines outside any span are
// dropped, and each end marker closes the open span.
std::map<size_t, Load> loadsOf(const std::string& output) {
  std::map<size_t, Load> loads;
  std::istringstream in(output);
  std::string line;
  std::vector<std::string>* open = nullptr;
  // Parses "n id" from the marker's tail; for "CLONED 3 42" the tail is "3 42", so loads[3] gets
  // cloned = true and clone = 42.
  const auto result = [&loads](const std::string& fields, bool clone) {
    std::istringstream numbers(fields);
    size_t n = 0;
    long id = 0;
    numbers >> n >> id;
    Load& load = loads[n];
    (clone ? load.cloned : load.done) = true;
    (clone ? load.clone : load.root) = id;
  };
  while (std::getline(in, line)) {
    if (line.rfind("LOADING ", 0) == 0) {
      // Both "LOADING " and "CLONING " are 8 characters, so substr(8) leaves the model's number.
      open = &loads[std::stoul(line.substr(8))].lines;
    } else if (line.rfind("CLONING ", 0) == 0) {
      open = &loads[std::stoul(line.substr(8))].cloneLines;
    } else if (line.rfind("LOADED ", 0) == 0 || line.rfind("CLONED ", 0) == 0) {
      // "LOADED " and "CLONED " are both 7 characters; line[1] is 'L' only in "CLONED", which
      // marks the result as a clone.
      result(line.substr(7), line[1] == 'L');
      open = nullptr;
    } else if (open != nullptr) {
      open->push_back(line);
    }
  }
  return loads;
}

}  // namespace

HostileRun loadAll(const std::string& name,
                   const std::function<std::vector<HostileFile>(const std::filesystem::path&)>& make,
                   const RunKind& kind) {
  HostileRun result;
  OpenWatch watch;
  const std::string manifest = ::testing::TempDir() + name + "_files.js";
  vantrel::testing::RunnerScript script;
  script.name = name + ".js";
  script.parts = {vantrel::testing::sharedChecksFile(), GLTF3D_SCRIPTS_DIR "/glb_loading.js", manifest,
                  GLTF3D_SCRIPTS_DIR "/hostile.js"};
  script.environment = {kind.onGl ? "VANTREL_3D_BACKEND=" : "VANTREL_3D_BACKEND=noop"};
  script.folderIsAppResources = true;
  script.timeoutSeconds = kind.timeoutSeconds;
  // The file outside the models lies in a folder of its own, made before the script is put
  // together with the list of models.
  std::string outsideFolder = (std::filesystem::temp_directory_path() / "gltf3d-outside-XXXXXX").string();
  // mkdtemp replaces the XXXXXX in the string in place, so outsideFolder then holds the real
  // folder name; on failure the run is left empty and only this output is set.
  if (mkdtemp(outsideFolder.data()) == nullptr) {
    result.run.output = "no folder for the outside file";
    return result;
  }
  const std::filesystem::path outside = std::filesystem::path(outsideFolder) / "outside.bin";
  // 1 << 16 gives a 64 KiB file, written before make so the models can name its path.
  writeFile(outside, std::vector<uint8_t>(1 << 16, 0x41));
  result.files = make(outside);
  {
    std::ofstream list(manifest);
    // boolalpha writes the flags as true or false, so the manifest is valid script, e.g. FILES =
    // ["model_0.glb", "model_1.glb"].
    list << std::boolalpha << "const RENEW_EVERY = " << kind.renewEvery << ";\nconst CLONE_EACH = " << kind.cloneEach
         << ";\nconst HEADLESS = " << kind.onGl << ";\nconst FILES = [";
    for (size_t n = 0; n < result.files.size(); ++n) list << (n == 0 ? "" : ", ") << "\"model_" << n << ".glb\"";
    list << "];\n";
  }
  // The watch starts only after the outside file is written and make has run, so only opens during
  // the script count.
  watch.watch(outside);
  // Capturing result by reference holds because result lives until loadAll returns, after
  // runScript.
  script.fixtures = [&result](const std::filesystem::path& folder) {
    for (size_t n = 0; n < result.files.size(); ++n) {
      writeFile(folder / ("model_" + std::to_string(n) + ".glb"), result.files[n].bytes);
    }
  };
  result.run = vantrel::testing::runScript(script);
  // Integer division rounds down, e.g. 300000 KiB gives 292 MiB.
  result.peakMiB = result.run.peakKiB / 1024;
  result.loads = loadsOf(result.run.output);
  // An unavailable watch counts as an open, so outsideOpened is false only when the watch was set
  // up and saw no event.
  result.outsideOpened = !watch.watching() || watch.opened();
  std::error_code ignored;
  // The error_code overload keeps a failed cleanup from throwing.
  std::filesystem::remove_all(outsideFolder, ignored);
  return result;
}

// rfind with position 0 matches only at the start, so this is a prefix test; an empty list gives
// false.
bool hasLine(const std::vector<std::string>& lines, const std::string& prefix) {
  for (const std::string& line : lines) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Each model's load as its file says: refused with its line, or loaded with its line if any.
void expectAsTheFilesSay(const HostileRun& result) {
  // Stops at a failed script, since its loads may be missing or partial.
  ASSERT_EQ(result.run.status, 0) << result.run.output;
  for (size_t n = 0; n < result.files.size(); ++n) {
    const HostileFile& file = result.files[n];
    // at() throws std::out_of_range if the output never named model n.
    const Load& load = result.loads.at(n);
    ASSERT_TRUE(load.done) << file.name;
    // An empty refusal means the model must load: a root id above 0 and no refusal line.
    if (file.refusal.empty()) {
      EXPECT_GT(load.root, 0) << file.name << "\n" << result.run.output;
      EXPECT_FALSE(hasLine(load.lines, "[GLB] model refused: ")) << file.name;
    } else {
      EXPECT_EQ(load.root, 0) << file.name;
      EXPECT_TRUE(hasLine(load.lines, "[GLB] model refused: " + file.refusal)) << file.name << "\n" << result.run.output;
    }
    // A file's own line is checked for refused and loaded models alike.
    if (!file.line.empty()) {
      EXPECT_TRUE(hasLine(load.lines, file.line)) << file.name << "\n" << result.run.output;
    }
  }
}

}  // namespace gltf_fixture::runs
