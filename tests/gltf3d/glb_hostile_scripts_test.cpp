// Models made to mislead the loader, loaded by scripts through `_creator` on the no-op 3D
// backend (also under the sanitizers): each loads as the check read it or is refused with its
// line, no file outside the model is opened, and the runner's peak memory stays bounded.
#include "glb_hostile.h"
#include "runner_script.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

using gltf_fixture::HostileFile;

// Peak resident memory of the runner that loads a part of the sweep: about 150 MiB measured in
// the main build and up to 340 MiB with the sanitizers; its largest model decodes 8 images of
// 16 MiB each when it is not refused.
constexpr long kSweepPeakMiB = 700;
// And of the one that loads a 4096 x 4096 image named sixteen times: decoded once, 64 MiB, and
// the copy the loader uploads (about 210 MiB measured, 365 MiB with the sanitizers); decoded
// sixteen times the runner peaked at 1.2 GiB.
constexpr long kSharedImagePeakMiB = 700;

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The largest peak of the processes this test waited for, in MiB.
long childrenPeakMiB() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return usage.ru_maxrss / 1024;
}

// Watches a file for opens from creation to destruction.
class OpenWatch {
 public:
  void watch(const std::filesystem::path& file) {
    fd_ = inotify_init1(IN_NONBLOCK);
    if (fd_ >= 0) inotify_add_watch(fd_, file.c_str(), IN_OPEN | IN_ACCESS);
  }
  ~OpenWatch() {
    if (fd_ >= 0) close(fd_);
  }
  bool watching() const { return fd_ >= 0; }
  bool opened() const {
    alignas(inotify_event) char events[4096];
    return read(fd_, events, sizeof events) > 0;
  }

 private:
  int fd_ = -1;
};

// What one load printed, between "LOADING n" and "LOADED n root".
struct Load {
  bool done = false;
  long root = 0;
  std::vector<std::string> lines;
};

std::map<size_t, Load> loadsOf(const std::string& output) {
  std::map<size_t, Load> loads;
  std::istringstream in(output);
  std::string line;
  Load* open = nullptr;
  while (std::getline(in, line)) {
    if (line.rfind("LOADING ", 0) == 0) {
      open = &loads[std::stoul(line.substr(8))];
    } else if (line.rfind("LOADED ", 0) == 0 && open != nullptr) {
      std::istringstream fields(line.substr(7));
      size_t n = 0;
      fields >> n >> open->root;
      open->done = true;
      open = nullptr;
    } else if (open != nullptr) {
      open->lines.push_back(line);
    }
  }
  return loads;
}

struct HostileRun {
  vantrel::testing::ScriptRun run;
  std::vector<HostileFile> files;
  std::map<size_t, Load> loads;
  bool outsideOpened = false;
  long peakMiB = 0;
};

// The models `make` gives (with the path of a file outside them, which nothing may open) loaded
// by hostile.js in one runner.
HostileRun loadAll(const std::string& name,
                   const std::function<std::vector<HostileFile>(const std::filesystem::path&)>& make,
                   int renewEvery = 40, int timeoutSeconds = 60) {
  HostileRun result;
  OpenWatch watch;
  const std::string manifest = ::testing::TempDir() + name + "_files.js";
  vantrel::testing::RunnerScript script;
  script.name = name + ".js";
  script.parts = {vantrel::testing::sharedChecksFile(), GLTF3D_SCRIPTS_DIR "/glb_loading.js", manifest,
                  GLTF3D_SCRIPTS_DIR "/hostile.js"};
  script.environment = {"VANTREL_3D_BACKEND=noop"};
  script.folderIsAppResources = true;
  script.timeoutSeconds = timeoutSeconds;
  // The file outside the models lies in a folder of its own, made before the script is put
  // together with the list of models.
  std::string outsideFolder = (std::filesystem::temp_directory_path() / "gltf3d-outside-XXXXXX").string();
  if (mkdtemp(outsideFolder.data()) == nullptr) {
    result.run.output = "no folder for the outside file";
    return result;
  }
  const std::filesystem::path outside = std::filesystem::path(outsideFolder) / "outside.bin";
  writeFile(outside, std::vector<uint8_t>(1 << 16, 0x41));
  result.files = make(outside);
  {
    std::ofstream list(manifest);
    list << "const RENEW_EVERY = " << renewEvery << ";\nconst FILES = [";
    for (size_t n = 0; n < result.files.size(); ++n) list << (n == 0 ? "" : ", ") << "\"model_" << n << ".glb\"";
    list << "];\n";
  }
  watch.watch(outside);
  script.fixtures = [&result](const std::filesystem::path& folder) {
    for (size_t n = 0; n < result.files.size(); ++n) {
      writeFile(folder / ("model_" + std::to_string(n) + ".glb"), result.files[n].bytes);
    }
  };
  result.run = vantrel::testing::runScript(script);
  result.peakMiB = childrenPeakMiB();
  result.loads = loadsOf(result.run.output);
  result.outsideOpened = !watch.watching() || watch.opened();
  std::error_code ignored;
  std::filesystem::remove_all(outsideFolder, ignored);
  return result;
}

bool hasLine(const Load& load, const std::string& prefix) {
  for (const std::string& line : load.lines) {
    if (line.rfind(prefix, 0) == 0) return true;
  }
  return false;
}

// Each model's load as its file says: refused with its line, or loaded with its line if any.
void expectAsTheFilesSay(const HostileRun& result) {
  ASSERT_EQ(result.run.status, 0) << result.run.output;
  for (size_t n = 0; n < result.files.size(); ++n) {
    const HostileFile& file = result.files[n];
    const Load& load = result.loads.at(n);
    ASSERT_TRUE(load.done) << file.name;
    if (file.refusal.empty()) {
      EXPECT_GT(load.root, 0) << file.name << "\n" << result.run.output;
      EXPECT_FALSE(hasLine(load, "[GLB] model refused: ")) << file.name;
    } else {
      EXPECT_EQ(load.root, 0) << file.name;
      EXPECT_TRUE(hasLine(load, "[GLB] model refused: " + file.refusal)) << file.name << "\n" << result.run.output;
    }
    if (!file.line.empty()) {
      EXPECT_TRUE(hasLine(load, file.line)) << file.name << "\n" << result.run.output;
    }
  }
}

TEST(GlbHostileScripts, KeysSpelledWithEscapesAreReadByTheLoaderAsByTheCheck) {
  const HostileRun result = loadAll("escaped_keys", gltf_fixture::escapedKeyModels);
  expectAsTheFilesSay(result);
  EXPECT_FALSE(result.outsideOpened) << "a buffer's plain URI named a file outside the model";
}

TEST(GlbHostileScripts, PrimitivesTooShortForTheEngineAreDroppedOrTheModelRefused) {
  const HostileRun result = loadAll("short_primitives", [](const std::filesystem::path&) {
    return gltf_fixture::shortPrimitiveModels();
  });
  expectAsTheFilesSay(result);
}

TEST(GlbHostileScripts, OneImageNamedManyTimesIsDecodedOnceAndTooManyPixelsAreRefused) {
  const HostileRun result = loadAll("shared_image", [](const std::filesystem::path&) {
    return std::vector<HostileFile>{
        {"a 4096 x 4096 image named 16 times", gltf_fixture::oneImageNamedManyTimes(16, false), "", ""},
        {"two 4096 x 4096 images in 100 KB", gltf_fixture::oneImageNamedManyTimes(2, true),
         "its images decode to more than ", ""},
    };
  });
  expectAsTheFilesSay(result);
  EXPECT_LT(result.peakMiB, kSharedImagePeakMiB);
  std::printf("peak memory of the runner: %ld MiB\n", result.peakMiB);
}

// The sweep in parts, each in a runner of its own.
constexpr size_t kSweepParts = 5;

class GlbDamagedSweep : public ::testing::TestWithParam<size_t> {};

TEST_P(GlbDamagedSweep, EveryModelLoadsOrIsRefusedWithALineWithinBoundedMemory) {
  const size_t part = GetParam();
  const HostileRun result = loadAll(
      "sweep_" + std::to_string(part),
      [part](const std::filesystem::path& outside) {
        std::vector<HostileFile> all = gltf_fixture::damagedModelSweep(outside);
        std::vector<HostileFile> mine;
        for (size_t n = part; n < all.size(); n += kSweepParts) mine.push_back(std::move(all[n]));
        return mine;
      },
      40, 280);
  ASSERT_EQ(result.run.status, 0) << result.run.output;
  ASSERT_NE(result.run.output.find("ALL LOADED"), std::string::npos) << result.run.output;
  size_t refused = 0;
  for (size_t n = 0; n < result.files.size(); ++n) {
    const Load& load = result.loads.at(n);
    ASSERT_TRUE(load.done) << result.files[n].name;
    const bool line = hasLine(load, "[GLB] model refused: ");
    EXPECT_EQ(load.root == 0, line) << result.files[n].name << ": root " << load.root;
    refused += line ? 1 : 0;
  }
  EXPECT_FALSE(result.outsideOpened) << "a URI named a file outside the model";
  EXPECT_LT(result.peakMiB, kSweepPeakMiB);
  std::printf("%zu models, %zu refused; peak memory of the runner: %ld MiB\n", result.files.size(), refused,
              result.peakMiB);
}

INSTANTIATE_TEST_SUITE_P(Parts, GlbDamagedSweep, ::testing::Range<size_t>(0, kSweepParts));

}  // namespace
