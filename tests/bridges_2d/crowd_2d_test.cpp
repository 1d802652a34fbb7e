// Crowds and piles of 2D bodies through vantrel-script, with frames drawn: the runner ends by
// itself with status 0, tells what the world declined, and its own peak memory stays that of a
// world at the bound; an ordinary pile keeps every pair and declines nothing.
// Crowds: shapes heaped on one spot, bodies driven onto one spot by their velocities, and long
// thin shapes whose boxes each overlap thousands of others without crowding any spot.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vantrel::testing::ScriptRun;

// A world at the bound with tens of thousands of entities and bodies beside it stays well under
// this; unbounded, these crowds take gigabytes or end the process.
constexpr long kPeakMiB = 600;
constexpr const char* kDeclined = "2D physics: declined";

// The shared checks, then the given script files of this folder, as one script in a private
// folder, run with frames drawn as in a window (--frames).
ScriptRun runCrowd(const std::vector<std::string>& files) {
  vantrel::testing::RunnerScript script = vantrel::testing::checkedScript(SCRIPTS_2D_DIR, files);
  script.environment = {"VANTREL_APP_RESOURCES="};
  script.runnerArguments = {"--frames"};
  script.timeoutSeconds = 100;
  return vantrel::testing::runScript(script);
}

void expectBoundedCrowd(const ScriptRun& run, const std::string& line) {
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find(line), std::string::npos) << run.output;
  const long peakMiB = run.peakKiB / 1024;
  EXPECT_LT(peakMiB, kPeakMiB);
  std::printf("peak memory of the runner: %ld MiB\n", peakMiB);
}

TEST(Crowd2D, ThirtyThousandBoxesOnOneSpotDrawThreeFrames) {
  expectBoundedCrowd(vantrel::testing::runScriptFile(SCRIPTS_2D_DIR "/crowd_2d.js", {"VANTREL_APP_RESOURCES="}, 100,
                                                     {"--frames"}),
                     "2D physics: declined shapes put where");
}

struct DrivenCrowd {
  const char* name;
  const char* prelude;
};

// The case's name where the test lists it, in place of the bytes of its pointers.
void PrintTo(const DrivenCrowd& c, std::ostream* out) { *out << c.name; }

class DrivenCrowd2D : public ::testing::TestWithParam<DrivenCrowd> {};

TEST_P(DrivenCrowd2D, ArrivesOnOneSpotAndTheFramesGoOn) {
  const ScriptRun run = runCrowd({GetParam().prelude, "crowd_driven_2d.js"});
  expectBoundedCrowd(run, "2D physics: declined moves of bodies by their velocities");
}

INSTANTIATE_TEST_SUITE_P(Velocities, DrivenCrowd2D,
                         ::testing::Values(DrivenCrowd{"TenThousandKinematicBoxes", "crowd_driven_kinematic_2d.js"},
                                           DrivenCrowd{"ThreeThousandDynamicSensors", "crowd_driven_sensors_2d.js"}),
                         [](const auto& param) { return std::string(param.param.name); });

// Sanitized, the lattice and the pile take minutes: they run in the main build only.
#ifdef VANTREL_LARGE_CROWDS
#define LARGE_CROWD(name) name
#else
#define LARGE_CROWD(name) DISABLED_##name
#endif

TEST(Crowd2D, LARGE_CROWD(RowsAndColumnsWhoseBoxesAllOverlapAreBoundedBySteps)) {
  expectBoundedCrowd(runCrowd({"crowd_lattice_2d.js"}), "2D physics: declined shapes put where");
}

TEST(Pile2D, LARGE_CROWD(AnOrdinaryPileOfTheSmallestBoxesStaysAboveTheFloor)) {
  const ScriptRun run = runCrowd({"pile_2d.js"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find(kDeclined), std::string::npos) << run.output;
}

}  // namespace
