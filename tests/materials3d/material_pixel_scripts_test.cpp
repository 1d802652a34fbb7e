// Script files of this folder run by the headless runner on Filament's OpenGL backend under the X
// display; each exits with its number of failed checks. The 3D bridge scripts' check.js is put in
// front of each. The video script plays a clip the test makes in the application's resource folder.

#include "media_fixtures.h"

#include <glib.h>
#include <gst/gst.h>
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace {

std::string readFile(const std::string& path) {
  std::ifstream file(path, std::ios::binary);
  std::ostringstream text;
  text << file.rdbuf();
  return text.str();
}

struct RunResult {
  std::string output;
  int status = -1;
};

// `prelude` goes in front of the script; `environment` in front of the command ("NAME=value ...").
RunResult runScript(const std::string& name, const std::string& prelude = {}, const std::string& environment = {}) {
  RunResult result;
  char folder[] = "/tmp/materials3d-XXXXXX";
  if (mkdtemp(folder) == nullptr) return result;
  const std::string path = std::string(folder) + "/" + name;
  {
    std::ofstream out(path, std::ios::binary);
    out << readFile(CHECK_SCRIPT) << "\n" << prelude << "\n" << readFile(std::string(MATERIAL_SCRIPTS_DIR "/") + name);
  }
  const std::string command = "VANTREL_3D_BACKEND= " + environment + " " + VANTREL_SCRIPT_BINARY +
                              " --timeout 60 " + path + " 2>&1";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe != nullptr) {
    char buffer[4096];
    size_t read = 0;
    while ((read = fread(buffer, 1, sizeof buffer, pipe)) > 0) result.output.append(buffer, read);
    const int status = pclose(pipe);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  }
  std::filesystem::remove_all(folder);
  return result;
}

TEST(MaterialPixelScripts, MeshesDrawTheirParametersTexturesAndPrimitives) {
  const RunResult result = runScript("pixels.js");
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
  const RunResult result =
      runScript("video.js", "var CLIP_URL = \"" + clip + "\";", "VANTREL_AUDIO_SINK=fake VANTREL_APP_RESOURCES=" + folder);
  EXPECT_EQ(result.status, 0) << result.output;
  std::filesystem::remove_all(folder);
}

}  // namespace
