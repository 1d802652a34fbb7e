// Scripts on a machine without one of the lazily loaded libraries (test.missingLibrary points its
// group at a library that does not exist): the 3D engine is refused, 2D frames run undrawn,
// fetches and WebSockets fail to their error callbacks and media players are not made, each
// saying why; the script goes on and ends by itself.
#include "runner_script.h"

#include <gtest/gtest.h>

#include <string>

namespace {

const std::string kWhy =
    "cannot load libvantrel-test-missing.so: libvantrel-test-missing.so: cannot open shared object file: No such "
    "file or directory";

struct Case {
  const char* script;
  std::vector<std::string> environment;
  std::vector<std::string> lines;  // printed in this order
};

TEST(MissingLibrary, TheCallerReportsItAndTheScriptGoesOn) {
  const Case cases[] = {
      {"engine_without_gl.js",
       {},
       {"[creator-gl] " + kWhy, "[creator-gl] ERROR: Filament Engine creation failed (GPU/driver unavailable)"}},
      {"engine_without_filament.js",
       {"VANTREL_3D_BACKEND=noop"},
       {"[creator-gl] " + kWhy, "[creator-gl] ERROR: Filament Engine creation failed (GPU/driver unavailable)"}},
      {"sprites_without_gl.js", {}, {"[creator-2d] no OpenGL for 2D (" + kWhy + "): frames run without drawing"}},
      {"network_without_soup.js", {}, {"fetch failed: " + kWhy, "[WsConnection] " + kWhy, "error: " + kWhy}},
      {"media_without_gstreamer.js", {}, {"[MediaPlayer] " + kWhy, "[MediaPlayer] " + kWhy}},
  };
  for (const Case& c : cases) {
    const auto result = vantrel::testing::runCheckedScript(LAZY_SCRIPTS_DIR, c.script, c.environment);
    EXPECT_EQ(result.status, 0) << c.script << "\n" << result.output;
    size_t at = 0;
    for (const std::string& line : c.lines) {
      const size_t found = result.output.find(line + "\n", at);
      ASSERT_NE(found, std::string::npos) << c.script << ": " << line << "\n" << result.output;
      at = found + line.size();
    }
    EXPECT_NE(result.output.find("the script went on\n"), std::string::npos) << c.script << "\n" << result.output;
  }
}

}  // namespace
