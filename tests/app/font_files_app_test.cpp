// Fonts a script registers leave no "vantrel-font-*" file in the temporary folder, however the
// application ends: its window closed, through exit() after an uncaught error, or by SIGINT,
// SIGTERM or even SIGKILL. The same bytes registered twice are one font.

#include "child_process.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "test_display.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

const char* const kFontFile = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";

int fontFilesIn(const fs::path& folder) {
  int count = 0;
  for (const auto& entry : fs::recursive_directory_iterator(folder)) {
    if (entry.path().filename().string().rfind("vantrel-font-", 0) == 0) ++count;
  }
  return count;
}

struct Ending {
  const char* name;
  const char* script;  // run once the fonts are registered
  int signal;          // sent by the test afterwards, 0 for none
  bool closeWindow;    // the window manager's close request
};

TEST(FontFiles, NoneLeftBehindHoweverTheApplicationEnds) {
  ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
  if (!fs::exists(kFontFile)) GTEST_SKIP() << "fonts-dejavu-core is not installed";
  const Ending endings[] = {
      {"window closed", "", 0, true},
      {"exit after an uncaught error", "setTimeout(function () { throw new Error('ends'); }, 0);", 0, false},
      {"SIGINT", "", SIGINT, false},
      {"SIGTERM", "", SIGTERM, false},
      {"SIGKILL", "", SIGKILL, false},
  };
  for (const Ending& ending : endings) {
    SCOPED_TRACE(ending.name);
    std::string pattern = (fs::temp_directory_path() / "vantrel-font-files-XXXXXX").string();
    const fs::path folder = mkdtemp(pattern.data());
    const fs::path temporary = folder / "tmp";
    fs::create_directories(temporary);
    fs::create_directories(folder / "resources");
    fs::copy_file(kFontFile, folder / "resources" / "brand.ttf");
    const std::string url = "file://" + (folder / "resources" / "brand.ttf").string();
    std::ofstream(folder / "resources" / "initial.js")
        << "function fail(e) { console.log('[fixture] failed ' + e); }\n"
           "_creatorUI.registerFont('Brand', '" << url << "', {weight: 700}, function () {\n"
           "  _creatorUI.registerFont('BrandAgain', '" << url << "', {weight: 700}, function () {\n"
           "    console.log('[fixture] registered');\n"
           "    " << ending.script << "\n"
           "  }, fail);\n"
           "}, fail);\n";

    ChildProcess app(VANTREL_APP_BINARY, {},
                     {"VANTREL_APP_RESOURCES=" + (folder / "resources").string(), "TMPDIR=" + temporary.string()});
    ASSERT_TRUE(app.waitForLine("[fixture] ")) << "no answer from the registration";
    EXPECT_EQ(app.after("[fixture] "), "registered");
    EXPECT_EQ(fontFilesIn(temporary), 0) << "while running";
    if (ending.closeWindow) {
      TestDisplay display;
      ASSERT_TRUE(display.open()) << "needs the test display";
      const std::optional<Window> window = display.windowOf(app.pid());
      ASSERT_TRUE(window);
      display.requestClose(*window);
    }
    const int status = app.end(ending.signal);
    EXPECT_NE(status, ChildProcess::kRunning) << "the application did not end";
    EXPECT_EQ(status, ending.signal == SIGKILL ? -SIGKILL : ending.script[0] ? 1 : 0);
    EXPECT_EQ(fontFilesIn(temporary), 0) << "after the end";
    fs::remove_all(folder);
  }
}

}  // namespace
}  // namespace vantrel::testing
