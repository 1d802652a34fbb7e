// Shapes heaped on one spot, through vantrel-script with frames drawn as in a window: the runner
// ends by itself with status 0, tells what the world declined, and its own peak memory stays
// that of a world at the bound. Before the bound, 30,000 boxes on one spot ended the process in
// the first step (Box2D's pair buffer passed the 32-bit byte size it allocates with), and 3,000
// held the main thread for minutes.

#include "runner_script.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

namespace {

// A world at the bound (256 boxes on the spot) with 30,000 entities and bodies beside it: well
// under this; the first step alone used to take gigabytes.
constexpr long kPeakMiB = 600;

TEST(Crowd2D, ThirtyThousandBoxesOnOneSpotDrawThreeFrames) {
  const std::string command = "env VANTREL_APP_RESOURCES= '" + vantrel::testing::scriptRunnerBinary() +
                              "' --frames --timeout 100 '" SCRIPTS_2D_DIR "/crowd_2d.js' 2>&1";
  const vantrel::testing::ScriptRun run = vantrel::testing::runCommand(command);
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("2D physics: declined shapes put where more than 256 shapes cover one spot"),
            std::string::npos)
      << run.output;
  const long peakMiB = run.peakKiB / 1024;
  EXPECT_LT(peakMiB, kPeakMiB);
  std::printf("peak memory of the runner: %ld MiB\n", peakMiB);
}

}  // namespace
