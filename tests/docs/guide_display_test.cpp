// The guide's 3D examples drawn for real (Filament's OpenGL backend on the test display), as a
// reader running them sees them: the particle fountain is drawn with the particle material the
// application ships, and the engine's own lines stay off standard output, so that an example
// prints only what the guide shows. The application in its window prints an error's lines on
// the streams the guide shows: a failed start's launcher lines on standard output and its error
// on standard error, an uncaught error of a running app on both.

#include "guide_document.h"
#include "guide_runs.h"
#include "runner_script.h"

#include <gtest/gtest.h>

#include "child_process.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <map>
#include <optional>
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
  for (const char* name : {"3d", "3d-particles", "3d-picking"}) {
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

// The application started as `vantrel FILE` from `folder`, its standard error written to
// `errors`, with its resources found by itself and its stores in `folder`.
vantrel::testing::ChildProcess startApplication(const fs::path& folder, const std::string& file, const fs::path& errors) {
  return vantrel::testing::ChildProcess(
      "/bin/sh",
      {"-c", "cd \"$1\" || exit 9; errors=\"$2\"; shift 2; exec \"$@\" 2>\"$errors\"", "sh", folder.string(),
       errors.string(), VANTREL_APP_BINARY, file},
      {"VANTREL_APP_RESOURCES", "XDG_DATA_HOME=" + (folder / "data").string(), "DBUS_SESSION_BUS_ADDRESS="});
}

// The error's own lines of a standard error (other lines, such as a driver's, aside).
std::vector<std::string> errorLines(const fs::path& errors) {
  std::ifstream in(errors);
  std::vector<std::string> lines;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("JavaScript error", 0) == 0 || line.rfind("    at ", 0) == 0) lines.push_back(line);
  }
  return lines;
}

// `count` lines of `lines` from the first that is `first`; fewer when they end before.
std::vector<std::string> linesFrom(const std::vector<std::string>& lines, const std::string& first, size_t count) {
  const auto at = std::find(lines.begin(), lines.end(), first);
  const size_t left = static_cast<size_t>(lines.end() - at);
  return std::vector<std::string>(at, at + static_cast<std::ptrdiff_t>(std::min(count, left)));
}

// The guide's file, started in the window as a project that fails to start: the launcher's lines
// on standard output, the error's on standard error, each on its stream alone; and the
// application goes on (it ends when asked, with status 0).
TEST_F(GuideDrawn, AFailedStartPrintsOnTheStreamsTheGuideShows) {
  const std::optional<std::string> text = vantrel::testing::readGuide();
  ASSERT_TRUE(text.has_value());
  const std::vector<vantrel::testing::GuideWindowRun> runs = vantrel::testing::guideWindowRuns(*text);
  ASSERT_FALSE(runs.empty()) << "the guide shows no start in the window";
  const std::map<std::string, std::string> files = vantrel::testing::guideFiles(*text);
  for (const vantrel::testing::GuideWindowRun& shown : runs) {
    SCOPED_TRACE("vantrel " + shown.file + " (line " + std::to_string(shown.line) + ")");
    ASSERT_EQ(files.count(shown.file), 1u) << "the guide shows no file " << shown.file;
    ASSERT_FALSE(shown.standardOutput.empty());
    ASSERT_FALSE(shown.standardError.empty());
    const fs::path folder = vantrel::testing::privateFolder("vantrel-guide-window");
    ASSERT_FALSE(folder.empty());
    for (const auto& [name, body] : files) std::ofstream(folder / name) << body;
    vantrel::testing::ChildProcess app = startApplication(folder, shown.file, folder / "errors.txt");
    EXPECT_TRUE(app.waitForLine(shown.standardOutput.back(), std::chrono::seconds(30))) << app.transcript();
    EXPECT_EQ(app.end(SIGTERM), 0) << "the application did not go on after the failed start:\n" << app.transcript();
    EXPECT_EQ(linesFrom(app.lines(), shown.standardOutput.front(), shown.standardOutput.size()), shown.standardOutput)
        << app.transcript();
    for (const std::string& line : app.lines()) {
      EXPECT_NE(line.rfind("JavaScript error", 0), 0u) << "an error line on standard output: " << line;
    }
    EXPECT_EQ(errorLines(folder / "errors.txt"), shown.standardError);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
}

// The guide's examples that show what they print on standard error, run in the window: an
// uncaught error ends the application with their status, its lines on both streams.
TEST_F(GuideDrawn, AnUncaughtErrorInTheWindowPrintsOnBothStreams) {
  const std::vector<GuideExample> examples = vantrel::testing::guideExamplesOrNone();
  size_t shown = 0;
  for (const GuideExample& example : examples) {
    if (!example.errors) continue;
    SCOPED_TRACE(example.name);
    ++shown;
    ASSERT_FALSE(example.prints.empty());
    const fs::path folder = vantrel::testing::privateFolder("vantrel-guide-window");
    ASSERT_FALSE(folder.empty());
    std::ofstream(folder / "app.js") << example.code;
    vantrel::testing::ChildProcess app = startApplication(folder, "app.js", folder / "errors.txt");
    const int status = app.end(0, std::chrono::seconds(30));
    if (status == vantrel::testing::ChildProcess::kRunning) app.end(SIGKILL);
    EXPECT_EQ(status, std::stoi(example.options.count("status") ? example.options.at("status") : "0")) << app.transcript();
    EXPECT_EQ(linesFrom(app.lines(), example.prints.front(), example.prints.size()), example.prints)
        << app.transcript();
    EXPECT_EQ(errorLines(folder / "errors.txt"), *example.errors);
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  EXPECT_GT(shown, 0u) << "the guide shows no example's standard error";
}

}  // namespace
