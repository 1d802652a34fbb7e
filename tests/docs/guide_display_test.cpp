// The guide's 3D examples drawn for real (Filament's OpenGL backend on the test display), as a
// reader running them sees them: the particle fountain is drawn with the particle material the
// application ships, and the engine's own lines stay off standard output, so that an example
// prints only what the guide shows.

#include "guide_document.h"
#include "guide_runs.h"
#include "runner_script.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::GuideExample;

// Counts the pixels of the area above the emitter that are warm (orange to yellow) and those of
// the sky, five times a second until both show (the first pictures wait for the driver's shader
// builds, longer on a loaded machine) or for at most 20 seconds; then prints both on a line of
// their own and ends the run.
constexpr const char* kPixelCheck = R"JS(
(function () {
  var looks = 0;
  var watch = setInterval(function () {
    looks += 1;
    var area = test.pixels(300, 100, 200, 400), warm = 0, sky = 0;
    for (var i = 0; i < area.length; i += 3) {
      var r = area[i], g = area[i + 1], b = area[i + 2];
      if (r > 150 && r > b + 80 && g > 40) warm += 1;
      if (Math.abs(r - 0x1d) < 4 && Math.abs(g - 0x22) < 4 && Math.abs(b - 0x30) < 4) sky += 1;
    }
    if ((warm > 2000 && sky > 10000) || looks >= 100) {
      clearInterval(watch);
      console.log("[pixels] " + warm + " " + sky);
      test.exit(0);
    }
  }, 200);
})();
)JS";

struct DrawnRun {
  int status = -1;
  std::string out;  // standard output alone
  std::string all;  // standard output, then standard error
};

// The example with `after` behind it, run with the real 3D backend and --frames; standard
// output and standard error apart.
DrawnRun runDrawn(const GuideExample& example, const std::string& after) {
  DrawnRun run;
  const fs::path folder = vantrel::testing::privateFolder("vantrel-guide-drawn");
  if (folder.empty()) return run;
  std::ofstream(folder / "app.js") << example.code << after;
  const std::string command =
      "env -u VANTREL_3D_BACKEND VANTREL_APP_RESOURCES= VANTREL_AUDIO_SINK=fake DBUS_SESSION_BUS_ADDRESS= " +
      vantrel::testing::shellWord("XDG_DATA_HOME=" + folder.string()) + " " +
      vantrel::testing::shellWord("XDG_RUNTIME_DIR=" + folder.string()) + " " +
      vantrel::testing::shellWord(vantrel::testing::scriptRunnerBinary()) + " --frames --timeout 60 " +
      vantrel::testing::shellWord((folder / "app.js").string()) + " 2>" +
      vantrel::testing::shellWord((folder / "stderr.txt").string());
  const vantrel::testing::ScriptRun result = vantrel::testing::runCommand(command);
  std::ifstream errors(folder / "stderr.txt");
  std::ostringstream text;
  text << errors.rdbuf();
  std::error_code ignored;
  fs::remove_all(folder, ignored);
  run.status = result.status;
  run.out = result.output;
  run.all = result.output + text.str();
  return run;
}

const GuideExample* named(const std::vector<GuideExample>& examples, const std::string& name) {
  const auto found = std::find_if(examples.begin(), examples.end(), [&](const GuideExample& e) { return e.name == name; });
  return found == examples.end() ? nullptr : &*found;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

class GuideDrawn : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display"; }
};

TEST_F(GuideDrawn, TheParticleExampleDrawsItsFountain) {
  const std::vector<GuideExample> examples = vantrel::testing::guideExamplesOrNone();
  const GuideExample* example = named(examples, "3d-particles");
  ASSERT_NE(example, nullptr) << "the guide has no example \"3d-particles\"";
  const DrawnRun run = runDrawn(*example, kPixelCheck);
  ASSERT_EQ(run.status, 0) << run.all;
  EXPECT_EQ(run.all.find("missing required attributes"), std::string::npos) << run.all;
  int warm = -1, sky = -1;
  for (const std::string& line : linesOf(run.out)) {
    if (line.rfind("[pixels] ", 0) == 0) std::istringstream(line.substr(9)) >> warm >> sky;
  }
  ASSERT_GE(warm, 0) << run.all;
  // The area is 80,000 points: a fountain of 30 cm squares fills thousands of them, and the
  // sky shows around it.
  EXPECT_GT(warm, 2000) << "the fountain was not drawn: " << run.all;
  EXPECT_GT(sky, 10000) << "the sky was not drawn: " << run.all;
}

// Drawn for real, the 3D examples print on standard output exactly what the guide shows: the
// engine's own lines (its backend, its driver, addresses and times) go elsewhere.
TEST_F(GuideDrawn, The3DExamplesPrintOnlyWhatTheGuideShows) {
  const std::vector<GuideExample> examples = vantrel::testing::guideExamplesOrNone();
  for (const char* name : {"3d", "3d-particles"}) {
    SCOPED_TRACE(name);
    const GuideExample* example = named(examples, name);
    ASSERT_NE(example, nullptr) << "the guide has no example \"" << name << "\"";
    ASSERT_FALSE(example->prints.empty());
    // As the guide's tests run it: recorded, and ended once it printed the lines shown. The
    // record is one line of its own.
    GuideExample recorded = *example;
    recorded.code = vantrel::testing::recordedCode(*example, "http://127.0.0.1:8080");
    const DrawnRun run = runDrawn(recorded, "");
    // Besides the record, the one line of the runtime's own that the guide names in its text.
    const std::regex engineTime("Vantrel: createEngine took [0-9]+\\.[0-9][0-9]s");
    std::vector<std::string> printed;
    for (const std::string& line : linesOf(run.out)) {
      if (line.rfind("guide-console: ", 0) != 0 && !std::regex_match(line, engineTime)) printed.push_back(line);
    }
    ASSERT_EQ(run.status, 0) << run.all;
    EXPECT_EQ(printed, example->prints) << "standard output:\n" << run.out << "all:\n" << run.all;
  }
}

}  // namespace
