// Script files run by the headless runner on Filament's OpenGL backend under the X display.

#include "run_script.h"

#include <gtest/gtest.h>

namespace {

TEST(Bridge3dPixelScripts, ReadPixelsGivesTheViewportsBytesAndNothingWithoutAScene) {
  const bridges3d::RunResult result = bridges3d::runScript("pixels.js", "VANTREL_3D_BACKEND=");
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
