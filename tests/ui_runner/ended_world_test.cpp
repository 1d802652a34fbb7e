// A world that has ended leaves nothing behind that acts: its screen leaves the window with it,
// and its close listeners never run, not even when a later world opens a screen of its own.
// Through the runner, with the project served from 127.0.0.1 by the test's server.

#include "runner_script.h"
#include "test_server.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// The runner's boot world stands for the launcher: it fetches the project and opens it.
constexpr const char* kLauncher = R"JS(
var u = _creatorUtils;
u.fetch("APP_URL", {}, function (id, status) {
  if (status !== 200) { console.log("[launcher] the project answered " + status); test.exit(90); return; }
  u.run(id, function (error) { console.log("[launcher] rejected " + error); test.exit(91); }, "APP_URL");
}, function (error) { console.log("[launcher] " + error); test.exit(92); });
)JS";

// The project. Its store counts the worlds it was started in and the failed checks.
// World 1 shows a green screen whose close listener would cover the window in red and fetch
// from the server, then restarts. World 2 shows nothing and restarts. World 3 shows a blue screen
// of its own. Each world waits for what it should see (at most a few seconds).
constexpr const char* kProject = R"JS(
var u = _creatorUtils, ui = _creatorUI;
var world = Number(u.localStorageGetValue("world") || "0") + 1;
u.localStorageSetValue("world", String(world));
console.log("[world " + world + "] started");

function fail(what) {
  console.log("[world " + world + "] FAILED: " + what);
  u.localStorageSetValue("failures", String(Number(u.localStorageGetValue("failures") || "0") + 1));
}
function pixelIs(x, y, rgb) {
  var p = test.pixel(x, y);
  return Math.abs(p[0] - rgb[0]) < 8 && Math.abs(p[1] - rgb[1]) < 8 && Math.abs(p[2] - rgb[2]) < 8;
}
// Calls then() once ready() holds, or with false after many tries.
function when(ready, then, tries) {
  if (tries === undefined) tries = 400;
  if (ready()) { then(true); return; }
  if (tries === 0) { then(false); return; }
  setTimeout(function () { when(ready, then, tries - 1); }, 10);
}
function redPixels() {
  var size = ui.getDisplaySize(), all = test.pixels(0, 0, size[0], size[1]), red = 0;
  for (var i = 0; i < all.length; i += 3) if (all[i] > 200 && all[i + 1] < 60 && all[i + 2] < 60) red++;
  return red;
}
var GREEN = [0, 255, 0], BLUE = [0, 0, 255];

if (world === 1) {
  ui.openScreen({ type: "screen", _style: { backgroundColor: "#00ff00" }, children: [], cl: [function () {
    console.log("[zombie] the close listener of world 1 ran in world " + u.localStorageGetValue("world"));
    ui.showWidget({ type: "widget", _style: { backgroundColor: "#ff0000", width: "100%", height: "100%" } });
    u.fetch("ZOMBIE_URL", {}, function () {}, function () {});
  }] });
  when(function () { return pixelIs(400, 300, GREEN); }, function (shown) {
    if (!shown) fail("its own screen never showed");
    u.restart();
  });
} else if (world === 2) {
  when(function () { return !pixelIs(400, 300, GREEN); }, function (gone) {
    if (!gone) fail("the screen of world 1 is still on show");
    u.restart();
  });
} else {
  ui.openScreen({ type: "screen", _style: { backgroundColor: "#0000ff" }, children: [] });
  when(function () { return pixelIs(400, 300, BLUE); }, function (shown) {
    if (!shown) fail("its own screen never showed");
    var red = redPixels();
    if (red !== 0) fail(red + " red pixels");
    // Last: by the time it is answered, a request sent before it has long reached the server.
    u.fetch("DONE_URL", {}, function () {
      test.exit(Number(u.localStorageGetValue("failures") || "0"));
    }, function (error) { console.log("[world 3] " + error); test.exit(93); });
  });
}
)JS";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

TEST(EndedWorld, AScreenLeftOnShowEndsWithItsWorldAndItsListenersNeverRun) {
  TestServer server;
  HttpReply project;
  project.body = replaced(replaced(replaced(kProject, "ZOMBIE_URL", server.url("/app.js?from=zombie")), "DONE_URL",
                                   server.url("/done")),
                          "APP_URL", server.url("/app.js"));
  server.route("/app.js", project);
  server.route("/done", HttpReply{});

  std::string pattern = (fs::temp_directory_path() / "vantrel-ended-world-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  const fs::path launcher = folder / "launcher.js";
  std::ofstream(launcher) << replaced(kLauncher, "APP_URL", server.url("/app.js"));

  const ScriptRun run = runScriptFile(launcher, {"XDG_DATA_HOME=" + (folder / "data").string()});
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[world 3] started"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[zombie]"), std::string::npos) << run.output;
  int projectFetches = 0;
  for (const RecordedRequest& request : server.requests()) {
    EXPECT_NE(request.query, "from=zombie") << "world 1 fetched " << request.path << "?" << request.query;
    projectFetches += request.path == "/app.js";
  }
  EXPECT_EQ(projectFetches, 1);

  std::error_code ignored;
  fs::remove_all(folder, ignored);
}

}  // namespace
}  // namespace vantrel::testing
