// Script files of this folder run by the headless runner on Filament's OpenGL backend under the X
// display; each exits with its number of failed checks. The shared checks are put in front of
// each. The video script plays a clip the test makes in the application's resource folder, beside
// the test materials.

#include "media_fixtures.h"
#include "runner_script.h"
#include "test_resources.h"

#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

using vantrel::testing::RunnerScript;

// The default 3D backend, whatever the test's environment says.
constexpr const char* kOpenGL = "VANTREL_3D_BACKEND=";

TEST(MaterialPixelScripts, MeshesDrawTheirParametersTexturesAndPrimitives) {
  const auto result = vantrel::testing::runCheckedScript(MATERIAL_SCRIPTS_DIR, "pixels.js", {kOpenGL});
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(MaterialPixelScripts, ColoursGivenInSrgbReachTheScreenAsGivenUnlitAndLit) {
  const auto result = vantrel::testing::runCheckedScript(MATERIAL_SCRIPTS_DIR, "colours.js", {kOpenGL});
  EXPECT_EQ(result.status, 0) << result.output;
}

TEST(MaterialPixelScripts, AVideoPlayersFramesBecomeTheFirstTexture) {
  setenv("VANTREL_AUDIO_SINK", "fake", 1);
  gst_init(nullptr, nullptr);
  gchar* made = g_dir_make_tmp("materials3d-video-XXXXXX", nullptr);
  ASSERT_NE(made, nullptr);
  const std::string folder = made;
  g_free(made);
  const std::string clip = testing::makeMediaFile(
      folder, "green.avi",
      "videotestsrc num-buffers=60 pattern=green ! video/x-raw,width=32,height=24,framerate=30/1 ! jpegenc ! avimux");
  ASSERT_FALSE(clip.empty());
  vantrel::testing::copyTestResources(folder);
  // The clip's URL, for the script in front of it.
  const std::string prelude = folder + "/clip.js";
  std::ofstream(prelude) << "var CLIP_URL = \"" << clip << "\";\n";

  RunnerScript script;
  script.name = "video.js";
  script.parts = {vantrel::testing::sharedChecksFile(), prelude, std::string(MATERIAL_SCRIPTS_DIR) + "/video.js"};
  script.environment = {kOpenGL, "VANTREL_AUDIO_SINK=fake", "VANTREL_APP_RESOURCES=" + folder};
  const auto result = vantrel::testing::runScript(script);
  EXPECT_EQ(result.status, 0) << result.output;
  std::filesystem::remove_all(folder);
}

}  // namespace
