// Crowds and piles of 3D bodies through vantrel-script: the runner ends by itself with status 0,
// tells what the world declined, and its own peak memory stays that of a world at the bounds; an
// ordinary pile keeps every pair and declines nothing; a pool of parked bodies takes more of them.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

namespace {

using vantrel::testing::ScriptRun;

constexpr const char* kDeclined = "3D physics: declined";

// The shared checks, then the given files of the scripts folder, as one script in a private
// folder, on the no-op 3D backend. A runner still busy after `seconds` is killed (its --timeout
// cannot stop a frame that does not end), and the run fails.
ScriptRun runScripts(const std::vector<std::string>& files, int seconds = 150) {
  vantrel::testing::RunnerScript script = vantrel::testing::checkedScript(PHYSICS3D_SCRIPTS_DIR, files);
  script.environment = {"VANTREL_APP_RESOURCES=", "VANTREL_3D_BACKEND=noop"};
  script.timeoutSeconds = seconds;
  script.killAfterTimeout = true;
  return vantrel::testing::runScript(script);
}

void printPeak(const ScriptRun& run) { std::printf("peak memory of the runner: %ld MiB\n", run.peakKiB / 1024); }

// 4,096 boxes put on one spot, then three frames drawn as in a window (--frames). Before the
// bounds, 3,000 boxes on one spot took 18 GB and 58 s for three frames.
TEST(Crowd3D, BodyBoundOfBoxesOnOneSpotDrawsThreeFrames) {
  const ScriptRun run = vantrel::testing::runScriptFile(
      PHYSICS3D_SCRIPTS_DIR "/crowd_3d.js", {"VANTREL_APP_RESOURCES=", "VANTREL_3D_BACKEND=noop"}, 100, {"--frames"});
  EXPECT_EQ(run.status, 0) << run.output;
  // The first 513 boxes take the spot; each overlaps 512 others, past the crowd bound.
  EXPECT_NE(run.output.find("bodies made: 513"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("3D physics: declined bodies put where more than 512 bodies they could pair with"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("3D physics: declined the pairs of bodies in a crowd"), std::string::npos)
      << run.output;
  EXPECT_LT(run.peakKiB / 1024, 1536);
  printPeak(run);
}

TEST(Pool3D, ParkedProjectilesTakeMoreOfThemOnTheirSpot) {
  const ScriptRun run = runScripts({"pool_3d.js"});
  EXPECT_EQ(run.status, 0) << run.output;
}

#ifdef VANTREL_LARGE_CROWDS
#define LARGE_CROWD(name) name
#else
#define LARGE_CROWD(name) DISABLED_##name
#endif

struct Lattice {
  const char* name;
  const char* prelude;
};

// The case's name where the test lists it, in place of the bytes of its pointers.
void PrintTo(const Lattice& c, std::ostream* out) { *out << c.name; }

class Pile3D : public ::testing::TestWithParam<Lattice> {};

// A collapsing pile of the smallest boxes holds about 14 pairs per body; before the pair bound was
// sized from what such piles need, most boxes of these lattices went through the floor within a
// second.
TEST_P(Pile3D, ALatticeOfTheSmallestBoxesCollapsesOnItsFloorDecliningNothing) {
  const ScriptRun run = runScripts({GetParam().prelude, "pile_lattice_3d.js"});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find(kDeclined), std::string::npos) << run.output;
  printPeak(run);
}

const Lattice kLattices[] = {
    {"TwoThousand", "lattice_2000_3d.js"},
#ifdef VANTREL_LARGE_CROWDS
    {"FourThousandAndNinetyFive", "lattice_4095_3d.js"},
#endif
};

INSTANTIATE_TEST_SUITE_P(Boxes, Pile3D, ::testing::ValuesIn(kLattices),
                         [](const auto& param) { return std::string(param.param.name); });

struct DrivenCrowd {
  const char* name;
  const char* prelude;
  const char* declined;  // the line telling what the world declined, if any
};

// The case's name where the test lists it, in place of the bytes of its pointers.
void PrintTo(const DrivenCrowd& c, std::ostream* out) { *out << c.name; }

class DrivenCrowd3D : public ::testing::TestWithParam<DrivenCrowd> {};

// Bodies driven onto one spot by their velocities: before the broad phase bounded its searches,
// every box offered a pair to every other on the spot at each step, and a frame took minutes.
TEST_P(DrivenCrowd3D, LARGE_CROWD(ArrivesOnOneSpotAndTheFramesGoOn)) {
  const ScriptRun run = runScripts({GetParam().prelude, "crowd_driven_3d.js"}, 120);
  EXPECT_EQ(run.status, 0) << run.output;
  const std::string declined = GetParam().declined;
  if (declined.empty()) {
    EXPECT_EQ(run.output.find(kDeclined), std::string::npos) << run.output;
  } else {
    EXPECT_NE(run.output.find(declined), std::string::npos) << run.output;
  }
  EXPECT_LT(run.peakKiB / 1024, 1536);
  printPeak(run);
}

INSTANTIATE_TEST_SUITE_P(
    Velocities, DrivenCrowd3D,
    ::testing::Values(
        // Kinematic boxes pair with nothing of their own kind: they pass through each other.
        DrivenCrowd{"TwentyThousandKinematicBoxes", "driven_kinematic_3d.js", ""},
        DrivenCrowd{"TwentyThousandDynamicSensors", "driven_sensors_3d.js",
                    "3D physics: declined the pairs of bodies in a crowd"},
        // Dynamic boxes heap up where they meet, an ordinary heap that keeps every pair.
        DrivenCrowd{"TwentyThousandDynamicBoxes", "driven_boxes_3d.js", ""}),
    [](const auto& param) { return std::string(param.param.name); });

}  // namespace
