// Bodies heaped on one spot, through vantrel-script with frames drawn as in a window: the runner
// ends by itself with status 0, tells what the world declined, and its own peak memory stays
// that of a world at the bounds. Before the bound, 3,000 boxes on one spot took 18 GB and
// 58 s for three frames, and 4,096 ran out of time and memory.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// 32,768 pairs of deeply overlapping boxes with their manifolds: well under this.
constexpr long kPeakMiB = 1024;

TEST(Crowd3D, BodyBoundOfBoxesOnOneSpotDrawsThreeFrames) {
  const std::string command = "env VANTREL_APP_RESOURCES= VANTREL_3D_BACKEND=noop '" +
                              vantrel::testing::scriptRunnerBinary() + "' --frames --timeout 100 '" PHYSICS3D_SCRIPTS_DIR
                              "/crowd_3d.js' 2>&1";
  const vantrel::testing::ScriptRun run = vantrel::testing::runCommand(command);
  EXPECT_EQ(run.status, 0) << run.output;
  // The first 513 boxes take the spot; their 131,328 pairs pass the pair bound.
  EXPECT_NE(run.output.find("bodies made: 513"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("3D physics: declined bodies put where more than 512 bodies cover one spot"),
            std::string::npos)
      << run.output;
  EXPECT_NE(run.output.find("3D physics: declined touching pairs past the bound of 32768 pairs"), std::string::npos)
      << run.output;
  const long peakMiB = run.peakKiB / 1024;
  EXPECT_LT(peakMiB, kPeakMiB);
  std::printf("peak memory of the runner: %ld MiB\n", peakMiB);
}

}  // namespace
