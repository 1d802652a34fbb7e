// The application's informing switches as a user types them: `--help` (or `-h`) and `--version`
// print their text and exit 0 before anything else starts, so no window opens (they even work
// without a display); every other argument still reaches the launcher's launch().

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include "child_process.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::ChildProcess;

struct Finished {
  std::vector<std::string> lines;
  int status = ChildProcess::kRunning;
};

Finished runToEnd(const std::vector<std::string>& arguments, const std::vector<std::string>& environment) {
  ChildProcess app(VANTREL_APP_BINARY, arguments, environment);
  app.waitForLine("<never>", std::chrono::seconds(10));  // reads to the end of the output
  Finished finished;
  finished.status = app.end(0, std::chrono::seconds(10));
  finished.lines = app.lines();
  if (finished.status == ChildProcess::kRunning) app.end(SIGKILL);
  return finished;
}

bool contains(const std::vector<std::string>& lines, const std::string& wanted) {
  for (const auto& line : lines) {
    if (line == wanted) return true;
  }
  return false;
}

TEST(CommandLine, HelpAndVersionPrintAndExitBeforeAnythingStarts) {
  const std::string version = std::string("vantrel ") + VANTREL_PROJECT_VERSION + " (script runtime 1.0.0)";
  struct Case {
    std::vector<std::string> arguments;
    std::string firstLine;
  };
  const Case cases[] = {
      {{"--help"}, "Usage: vantrel [PROJECT] [ARGUMENT...]"},
      {{"-h"}, "Usage: vantrel [PROJECT] [ARGUMENT...]"},
      {{"--verify", "-h", "app.js"}, "Usage: vantrel [PROJECT] [ARGUMENT...]"},
      {{"--version"}, version},
      {{"--verify", "--version"}, version},
  };
  // With the test display and with none at all: a start that went on would open a window, or
  // fail for want of one.
  const std::vector<std::vector<std::string>> environments = {{}, {"DISPLAY="}};
  for (const auto& environment : environments) {
    for (const Case& c : cases) {
      const std::string what = c.arguments.front() + (environment.empty() ? " with a display" : " without a display");
      const Finished run = runToEnd(c.arguments, environment);
      EXPECT_EQ(run.status, 0) << what;
      ASSERT_FALSE(run.lines.empty()) << what;
      EXPECT_EQ(run.lines.front(), c.firstLine) << what;
      EXPECT_FALSE(contains(run.lines, "[VantrelApp] applicationDidFinishLaunching")) << what;
    }
  }
}

TEST(CommandLine, HelpNamesTheArgumentsSwitchesAndEnvironment) {
  const Finished run = runToEnd({"--help"}, {"DISPLAY="});
  std::string text;
  for (const auto& line : run.lines) text += line + "\n";
  for (const char* word : {"PROJECT", "http://127.0.0.1", "https://", "launch()", "--verify", "--verify-launcher",
                           "--version", "DISPLAY", "VANTREL_APP_RESOURCES", "VANTREL_SCREENSHOT", "XDG_DATA_HOME",
                           "docs/scripting.md"}) {
    EXPECT_NE(text.find(word), std::string::npos) << word;
  }
}

// Arguments that only look like switches are the project's own, and so is every argument after
// the project, informing switches included.
TEST(CommandLine, OtherArgumentsStillReachTheLauncher) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
  std::string pattern = (fs::temp_directory_path() / "vantrel-command-line-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::ofstream(folder / "launcher.js") << "function launch(argv) { console.log('[fixture] argv ' + JSON.stringify(argv)); }\n";
  ChildProcess app(VANTREL_APP_BINARY, {"--helpful", "-hv", "--version2", "plain", "--version", "--help"},
                   {"VANTREL_APP_RESOURCES=" + folder.string()});
  EXPECT_TRUE(app.waitForLine("[fixture] argv ")) << app.transcript();
  EXPECT_EQ(app.after("[fixture] argv "), std::string("[\"") + VANTREL_APP_BINARY +
                                              "\",\"--helpful\",\"-hv\",\"--version2\",\"plain\",\"--version\",\"--help\"]");
  app.end(SIGTERM);
  std::error_code error;
  fs::remove_all(folder, error);
}

}  // namespace
