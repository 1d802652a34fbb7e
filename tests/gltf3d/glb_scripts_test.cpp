// Scripts using glTF models through `_creator`, run by the headless runner on the no-op 3D
// backend. Each script's folder holds the GLB fixtures built here and serves as the application's
// resource folder; the script exits with its number of failed checks.
#include "glb_builder.h"
#include "glb_damage.h"
#include "runner_script.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using gltf_fixture::Image;
using gltf_fixture::Model;

void writeFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void writeFixtures(const std::filesystem::path& folder) {
  std::string euro, acute;
  for (int i = 0; i < 100; ++i) euro += "\u20AC";   // 300 bytes, cut at 44 inside a character
  for (int i = 0; i < 150; ++i) acute += "\u00E9";  // 300 bytes, cut at 44 between characters
  writeFile(folder / "walk_run.glb", gltf_fixture::build({.nodes = 2, .animations = {{"Walk", 1.5f}, {"Run", 0.75f}}}));
  writeFile(folder / "names.glb",
            gltf_fixture::build({.animations = {{std::string(300, 'a'), 1}, {std::string(256, 'b'), 1}, {euro, 1}, {acute, 1}}}));
  writeFile(folder / "still.glb", gltf_fixture::build({.nodes = 3}));
  writeFile(folder / "walk.glb", gltf_fixture::build({.nodes = 2, .animations = {{"Walk", 1}, {"Wave", 0.5f}}}));
  writeFile(folder / "ktx2.glb", gltf_fixture::build({.image = Image::Ktx2}));
  std::vector<uint8_t> junk(2048);
  for (size_t i = 0; i < junk.size(); ++i) junk[i] = static_cast<uint8_t>(i * 37 + 11);
  writeFile(folder / "junk.glb", junk);
  const std::vector<gltf_fixture::RefusedFile> refused = gltf_fixture::refusedFiles();
  for (size_t n = 0; n < refused.size(); ++n) writeFile(folder / ("refused_" + std::to_string(n) + ".glb"), refused[n].bytes);
}

// The shared checks and the model loader in front of the script; the script's folder holds the
// fixtures and is the application's resource folder, where fetchLocal finds the models.
vantrel::testing::ScriptRun runScript(const std::string& name) {
  // How many damaged models the folder holds, for the script (a file of its own: the tests of
  // this file run side by side).
  const std::string counts = ::testing::TempDir() + "gltf3d_counts_" + name + ".js";
  std::ofstream(counts) << "const REFUSED_COUNT = " << gltf_fixture::refusedFiles().size() << ";\n";
  vantrel::testing::RunnerScript script;
  script.name = name;
  script.parts = {vantrel::testing::sharedChecksFile(), GLTF3D_SCRIPTS_DIR "/glb_loading.js", counts,
                  std::string(GLTF3D_SCRIPTS_DIR "/") + name};
  script.environment = {"VANTREL_3D_BACKEND=noop"};
  script.folderIsAppResources = true;
  script.fixtures = writeFixtures;
  return vantrel::testing::runScript(script);
}

TEST(GlbScripts, ListsAndLoading) {
  const auto result = runScript("lists.js");
  EXPECT_EQ(result.status, 0) << result.output;
  EXPECT_NE(result.output.find("[Buffers] createGlb: stale id 987654321"), std::string::npos) << result.output;
  EXPECT_EQ(result.output.find("stale id 1.5"), std::string::npos) << "an id that is not whole names nothing";
  EXPECT_NE(result.output.find("GLB load time: "), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("[GLB] 1 image not PNG or JPEG dropped"), std::string::npos) << result.output;
  EXPECT_NE(result.output.find("[GLB] model refused: no glTF support (createEngine without \"uberarchive\")\n"),
            std::string::npos)
      << result.output;
  EXPECT_NE(result.output.find("[GLB] model refused: not a GLB 2.0 file\n"), std::string::npos) << "junk bytes";
}

TEST(GlbScripts, RefusedModelsAnswerZeroWithOneLineEachAndTheProcessGoesOn) {
  const auto result = runScript("refused.js");
  EXPECT_EQ(result.status, 0) << result.output;
  for (const gltf_fixture::RefusedFile& file : gltf_fixture::refusedFiles()) {
    EXPECT_NE(result.output.find("[GLB] model refused: " + file.reason + "\n"), std::string::npos) << file.name;
  }
}

TEST(GlbScripts, PlaybackThroughFrames) {
  const auto result = runScript("playback.js");
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(GlbScripts, ClonesAndDestroyedRoots) {
  const auto result = runScript("clones.js");
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(GlbScripts, ANewEngineDestroysEachListedMaterialInstanceOnce) {
  const auto result = runScript("teardown.js");
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
