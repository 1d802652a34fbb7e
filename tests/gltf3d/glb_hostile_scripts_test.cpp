// Models made to mislead the loader or to take more than the engine has, loaded by scripts
// through `_creator` on the no-op 3D backend (also under the sanitizers): each loads as the check
// read it or is refused with its line, no file outside the model is opened, and the runner's
// peak memory stays bounded. A model costs the runner one copy of its bytes whoever wrote it.
#include "glb_builder.h"
#include "glb_hostile.h"
#include "hostile_runs.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using gltf_fixture::HostileFile;
using namespace gltf_fixture::runs;

// Peak resident memory of the runner that loads a part of the sweep: 56 to 150 MiB measured in
// the main build and 247 to 340 MiB with the sanitizers; its largest model decodes 8 images of
// 16 MiB each when it is not refused.
constexpr long kSweepPeakMiB = 700;
// And of the one that loads a 4096 x 4096 image named sixteen times: decoded once, 64 MiB, and
// the copy the loader uploads (about 140 MiB measured, 365 MiB with the sanitizers); decoded
// sixteen times the runner peaked at 1.2 GiB.
constexpr long kSharedImagePeakMiB = 700;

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

// Each of these ended the process before: twelve thousand primitives overflowed the engine's
// command queue (a segmentation fault), a skin of 257 joints made the engine panic halfway
// through the model and the material instances it left aborted the next createEngine, and a
// chain of 60,000 nodes overflowed the loader's stack. A new engine every second model.
TEST(GlbEngineLimits, ModelsPastWhatTheEngineTakesAreRefusedWithTheirLine) {
  const HostileRun result = loadAll(
      "engine_limits", [](const std::filesystem::path&) { return gltf_fixture::engineLimitModels(); },
      {.renewEvery = 2});
  expectAsTheFilesSay(result);
  EXPECT_NE(result.run.output.find("ALL LOADED"), std::string::npos) << result.run.output;
}

// The same model written by an exporter ("asset" first, indented) and compact with sorted keys:
// the exporter's costs no copy of its binary chunk while it lives, so the runner peaks less than a
// quarter of the model's size higher than for the compact one.
TEST(GlbModelCopies, AModelAsAnExporterWritesItCostsWhatItCostsWrittenCompact) {
  constexpr size_t kTriangles = 560000;  // 32 MiB of vertices
  const std::vector<uint8_t> compact = gltf_fixture::build({.extraTriangles = kTriangles});
  const nlohmann::ordered_json sorted = nlohmann::ordered_json::parse(compact.begin() + 20, compact.begin() + 20 +
                                                                      (compact[12] | compact[13] << 8 | compact[14] << 16));
  nlohmann::ordered_json exporter;
  exporter["asset"] = sorted["asset"];
  for (const auto& [key, value] : sorted.items()) exporter[key] = value;
  const std::vector<uint8_t> indented = gltf_fixture::withJsonText(compact, exporter.dump(2));
  const auto peakOf = [](const std::string& name, const std::vector<uint8_t>& model) {
    const HostileRun result = loadAll(name, [&model](const std::filesystem::path&) {
      return std::vector<HostileFile>{{"the model", model, "", ""}};
    });
    expectAsTheFilesSay(result);
    return result.peakMiB;
  };
  const long compactPeak = peakOf("compact", compact);
  const long indentedPeak = peakOf("indented", indented);
  const long modelMiB = static_cast<long>(compact.size() >> 20);
  std::printf("peak memory of the runner: %ld MiB compact, %ld MiB as an exporter writes it (%.3f); model %ld MiB\n",
              compactPeak, indentedPeak, static_cast<double>(indentedPeak) / static_cast<double>(compactPeak), modelMiB);
  EXPECT_LT(indentedPeak - compactPeak, modelMiB / 4);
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
      {.timeoutSeconds = 280});
  ASSERT_EQ(result.run.status, 0) << result.run.output;
  ASSERT_NE(result.run.output.find("ALL LOADED"), std::string::npos) << result.run.output;
  size_t refused = 0;
  for (size_t n = 0; n < result.files.size(); ++n) {
    const Load& load = result.loads.at(n);
    ASSERT_TRUE(load.done) << result.files[n].name;
    const bool line = hasLine(load.lines, "[GLB] model refused: ");
    EXPECT_EQ(load.root == 0, line) << result.files[n].name << ": root " << load.root;
    refused += line ? 1 : 0;
  }
  EXPECT_FALSE(result.outsideOpened) << "a URI named a file outside the model";
  EXPECT_LT(result.peakMiB, kSweepPeakMiB);
  std::printf("%zu models, %zu refused; peak memory of the runner: %ld MiB\n", result.files.size(), refused,
              result.peakMiB);
}

INSTANTIATE_TEST_SUITE_P(DamagedModels, GlbDamagedSweep, ::testing::Range<size_t>(0, kSweepParts),
                         [](const ::testing::TestParamInfo<size_t>& shard) {
                           return "Shard" + std::to_string(shard.param + 1) + "Of" + std::to_string(kSweepParts);
                         });

}  // namespace
