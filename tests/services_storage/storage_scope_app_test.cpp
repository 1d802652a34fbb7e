// Stores of projects the application's own launcher opens from the command line: local files and
// URLs served on 127.0.0.1, each run a new process sharing one user data folder.

#include "child_process.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kLocalWriter = R"JS(
var u = _creatorUtils;
u.localStorageSetValue("note", "local note");
u.localStorageSetStorage("todo");
u.localStorageSetValue("item", "milk");
console.log("[project] stored");
)JS";

// Prints what it finds in "default" and "todo", then stores its own values there.
constexpr const char* kReader = R"JS(
var u = _creatorUtils;
var note = u.localStorageGetValue("note");
u.localStorageSetStorage("todo");
var item = u.localStorageGetValue("item");
u.localStorageSetValue("item", "MARK item");
u.localStorageSetStorage("default");
u.localStorageSetValue("note", "MARK note");
console.log("[project] note=" + note + " item=" + item);
)JS";

std::string marked(const std::string& mark) {
  std::string text = kReader;
  for (size_t at = text.find("MARK"); at != std::string::npos; at = text.find("MARK", at)) text.replace(at, 4, mark);
  return text;
}

class StorageScopeApp : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
    std::string pattern = (fs::temp_directory_path() / "vantrel-storage-app-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    std::ofstream(folder / "writer.js") << kLocalWriter;
    std::ofstream(folder / "reader.js") << marked("local");
    HttpReply a;
    a.body = marked("A");
    first.route("/reader.js", a);
    HttpReply b;
    b.body = marked("B");
    second.route("/reader.js", b);
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  // Runs the application on `target` until the project prints its "[project] " line, then ends
  // it as the desktop does; that line's text.
  std::string run(const std::string& target) {
    ChildProcess app(VANTREL_APP_BINARY, {target},
                     {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES, "XDG_DATA_HOME=" + (folder / "data").string()});
    const bool printed = app.waitForLine("[project] ");
    EXPECT_EQ(app.end(SIGTERM), 0) << target;
    EXPECT_TRUE(printed) << target << "\n" << app.transcript();
    return app.after("[project] ");
  }

  TestServer first, second;
  fs::path folder;
};

TEST_F(StorageScopeApp, AProjectFromAUrlReadsOnlyWhatItsOriginStored) {
  EXPECT_EQ(run((folder / "writer.js").string()), "stored");
  EXPECT_EQ(run(first.url("/reader.js")), "note=undefined item=undefined");
  EXPECT_EQ(run(first.url("/reader.js")), "note=A note item=A item");
  EXPECT_EQ(run(second.url("/reader.js")), "note=undefined item=undefined");
  EXPECT_EQ(run((folder / "reader.js").string()), "note=local note item=milk");
  EXPECT_EQ(run(second.url("/reader.js")), "note=B note item=B item");
}

}  // namespace
}  // namespace vantrel::testing
