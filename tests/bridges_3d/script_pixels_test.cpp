// Script files run by the headless runner on Filament's OpenGL backend under the X display.

#include "runner_script.h"

#include <gtest/gtest.h>

namespace {

TEST(Bridge3dPixelScripts, ReadPixelsGivesTheViewportsBytesAndNothingWithoutAScene) {
  const auto result = vantrel::testing::runCheckedScript(BRIDGES_3D_SCRIPTS_DIR, "pixels.js", {"VANTREL_3D_BACKEND="});
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(Bridge3dPixelScripts, TheEnginesOwnEntitiesCannotBeNamedAndFramesDrawOn) {
  const auto result =
      vantrel::testing::runCheckedScript(BRIDGES_3D_SCRIPTS_DIR, "own_entities.js", {"VANTREL_3D_BACKEND="});
  EXPECT_EQ(result.status, 0) << result.output;
}

}  // namespace
