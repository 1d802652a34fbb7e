// A project named by URL whose server redirects, run by the application as a child process with
// a private data folder: redirects to where a project may come from (another port, `localhost`)
// run the project as the URL it ended at, with that origin's launch URL and store file, never
// the first URL's; a redirect to a URL with a user name or password, or to plain http of another
// machine, refuses the project with a line naming both URLs.

#include "test_server.h"

#include <gtest/gtest.h>

// After gtest: Xlib's macros (None, Bool, ...) would clash with its names.
#include "child_process.h"

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::ChildProcess;
using vantrel::testing::HttpReply;
using vantrel::testing::TestServer;

const char* const kRule =
    "projects open from https URLs, or from http URLs on this machine (localhost, 127.x.x.x, [::1]), without a "
    "user name or password";

class LaunchRedirect : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr) << "needs the test display";
    std::string pattern = (fs::temp_directory_path() / "vantrel-launch-redirect-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    HttpReply script;
    script.body =
        "_creatorUtils.localStorageSetValue('written by', 'the final origin');\n"
        "console.log('[fixture] launch url ' + _creatorUtils.getLaunchUrl());\n";
    second.route("/app.js", script);
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(folder, error);
  }

  // The application started with `url`, its data in a folder of its own.
  ChildProcess start(const std::string& url, const fs::path& data) {
    return ChildProcess(VANTREL_APP_BINARY, {url},
                        {"VANTREL_APP_RESOURCES=" VANTREL_SOURCE_RESOURCES, "XDG_DATA_HOME=" + data.string()});
  }
  void redirect(const std::string& path, int status, const std::string& location) {
    HttpReply moved;
    moved.status = status;
    moved.body = "moved";
    moved.headers = {{"Location", location}};
    first.route(path, moved);
  }
  // The names of the store files under `data`.
  static std::vector<std::string> storeFiles(const fs::path& data) {
    std::vector<std::string> names;
    std::error_code error;
    for (fs::directory_iterator it(data / "Vantrel" / "storage", error), end; !error && it != end; it.increment(error)) {
      if (it->path().extension() == ".json") names.push_back(it->path().filename().string());
    }
    return names;
  }
  static std::string contents(const fs::path& file) {
    std::ifstream in(file);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }

  fs::path folder;
  TestServer first;
  TestServer second;
};

TEST_F(LaunchRedirect, AnAllowedRedirectRunsTheProjectAsTheUrlItEndedAt) {
  const std::string port = std::to_string(second.port());
  const std::string firstPort = std::to_string(first.port());
  struct Case {
    int status;
    std::string location;
    std::string host;
  };
  const Case cases[] = {
      {302, second.url("/app.js"), "127.0.0.1"},
      {307, second.url("/app.js"), "127.0.0.1"},
      {302, "http://localhost:" + port + "/app.js", "localhost"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " to " + c.location);
    const std::string path = "/hop" + std::to_string(index);
    const fs::path data = folder / ("data" + std::to_string(index++));
    redirect(path, c.status, c.location);
    ChildProcess app = start(first.url(path), data);
    ASSERT_TRUE(app.waitForLine("[fixture] launch url ")) << app.transcript();
    EXPECT_EQ(app.after("[fixture] launch url "), c.location);
    // The store is written shortly after the change; the wait has a generous bound.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (storeFiles(data).empty() && std::chrono::steady_clock::now() < deadline) {
      app.waitForLine("\x01", std::chrono::milliseconds(20));  // keeps its output drained meanwhile
    }
    EXPECT_EQ(app.end(SIGTERM), 0);
    const std::vector<std::string> files = storeFiles(data);
    ASSERT_EQ(files.size(), 1u) << app.transcript();
    // The final origin's file, never the first URL's.
    EXPECT_NE(files[0].find(c.host + "_" + port + "_"), std::string::npos) << files[0];
    EXPECT_EQ(files[0].find("_" + firstPort + "_"), std::string::npos) << files[0];
    EXPECT_NE(contents(data / "Vantrel" / "storage" / files[0]).find("the final origin"), std::string::npos);
  }
}

TEST_F(LaunchRedirect, ARedirectWhereNoProjectMayComeFromRefusesItNamingBothUrls) {
  const std::string port = std::to_string(second.port());
  struct Case {
    int status;
    std::string location;
    std::string shown;
    std::string reason;
  };
  const Case cases[] = {
      {302, "http://user:secret@127.0.0.1:" + port + "/app.js", "http://user@127.0.0.1:" + port + "/app.js",
       "a URL with a user name or password"},
      {307, "http://example.com/app.js", "http://example.com/app.js", "plain http from another machine"},
  };
  int index = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.status) + " to " + c.location);
    const std::string path = "/refused" + std::to_string(index);
    const fs::path data = folder / ("refused" + std::to_string(index++));
    redirect(path, c.status, c.location);
    const std::string url = first.url(path);
    ChildProcess app = start(url, data);
    ASSERT_TRUE(app.waitForLine("[launcher] Could not open the project: ")) << app.transcript();
    EXPECT_EQ(app.after("[launcher] Could not open the project: "),
              url + ": redirect from " + url + " to " + c.shown + " refused: " + c.reason + " (" + kRule + ")");
    EXPECT_EQ(app.count("[fixture]"), 0) << app.transcript();
    EXPECT_EQ(app.end(SIGTERM), 0);
    EXPECT_TRUE(storeFiles(data).empty());
  }
  EXPECT_TRUE(second.requests().empty());
}

}  // namespace
