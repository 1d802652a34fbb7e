// Nothing of a world runs once the world after it has started: while the new world's first lines
// run, its screen closing the old world's and its layout calling resize listeners reach none of
// the old world's listeners, on restart and on quit back to the launcher. A new world that fails
// to start leaves the old one as it was: its screen on show, its listeners in place. Through the
// runner, with the projects served from 127.0.0.1 by the test's server, which must hear nothing
// from an ended world.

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

// Calls then() once ready() holds, or with false after many tries; and a pixel test.
constexpr const char* kHelpers = R"JS(
function when(ready, then, tries) {
  if (tries === undefined) tries = 400;
  if (ready()) { then(true); return; }
  if (tries === 0) { then(false); return; }
  setTimeout(function () { when(ready, then, tries - 1); }, 10);
}
function pixelIs(x, y, rgb) {
  var p = test.pixel(x, y);
  return Math.abs(p[0] - rgb[0]) < 8 && Math.abs(p[1] - rgb[1]) < 8 && Math.abs(p[2] - rgb[2]) < 8;
}
)JS";

// The boot world stands for the launcher. First it fetches the project and opens it; back from
// the project (quit), its first line shows a screen of its own, and a moment later it asks the
// server for /done and ends.
constexpr const char* kLauncher = R"JS(
var u = _creatorUtils, ui = _creatorUI;
var starts = Number(u.localStorageGetValue("starts") || "0") + 1;
u.localStorageSetValue("starts", String(starts));
if (starts === 1) {
  u.fetch("APP_URL", {}, function (id, status) {
    if (status !== 200) { console.log("[launcher] the project answered " + status); test.exit(90); return; }
    u.run(id, function (error) { console.log("[launcher] rejected " + error); test.exit(91); }, "APP_URL", "world-1");
  }, function (error) { console.log("[launcher] " + error); test.exit(92); });
} else {
  ui.openScreen({ type: "screen", _style: { backgroundColor: "#ffffff" }, children: [] });
  ui.registerResizeEvent(function () {});
  console.log("[launcher] back");
  setTimeout(function () {
    // Last: by the time it is answered, a request sent before it has long reached the server.
    u.fetch("DONE_URL", {}, function () { test.exit(0); }, function (error) { console.log(error); test.exit(93); });
  }, 300);
}
)JS";

// The project, started as world 1 (launch URL "world-1"), restarted as world 2, which quits. Each
// world's first line shows a screen of its own; its close and resize listeners, run once the
// launch URL is no longer its own, are those of an ended world: they tell the server and write
// their store.
constexpr const char* kProject = R"JS(
var u = _creatorUtils, ui = _creatorUI;
var mine = u.getLaunchUrl();
var world = mine === "world-1" ? 1 : 2;
function ended(kind) {
  if (u.getLaunchUrl() === mine) return;
  console.log("[zombie] the " + kind + " listener of world " + world + " ran");
  u.localStorageSetValue("zombie", kind);
  u.fetch("ZOMBIE_URL?kind=" + kind + "&world=" + world, {}, function () {}, function () {});
}
ui.openScreen({ type: "screen", _style: { backgroundColor: world === 1 ? "#00ff00" : "#0000ff" }, children: [],
                cl: [function () { ended("close"); }] });
ui.registerResizeEvent(function () { ended("resize"); });
console.log("[world " + world + "] started");
when(function () { return pixelIs(400, 300, world === 1 ? [0, 255, 0] : [0, 0, 255]); }, function (shown) {
  if (!shown) console.log("[world " + world + "] FAILED: its own screen never showed");
  if (world === 1) u.restart("world-2"); else u.quit();
});
)JS";

// A boot world with a green screen and listeners opens a project whose first line shows a red
// screen and registers a resize listener, and which then throws: the swap fails, and the boot
// world's screen, close listener and resize listener are as they were.
constexpr const char* kKeeper = R"JS(
var u = _creatorUtils, ui = _creatorUI;
var failures = 0, closed = 0, resized = 0;
function fail(what) { failures += 1; console.log("FAILED: " + what); }
ui.openScreen({ type: "screen", _style: { backgroundColor: "#00ff00" }, children: [],
                cl: [function () { closed += 1; }] });
ui.registerResizeEvent(function () { resized += 1; });
when(function () { return pixelIs(400, 300, [0, 255, 0]); }, function (shown) {
  if (!shown) fail("the boot screen never showed");
  u.fetch("BAD_URL", {}, function (id) {
    u.run(id, function (error) {
      if (String(error).indexOf("no start") < 0) fail("rejected with " + error);
      if (closed !== 0) fail("the boot screen's close listener ran " + closed + " times");
      when(function () { return pixelIs(400, 300, [0, 255, 0]); }, function (back) {
        if (!back) fail("the boot screen is not on show again");
        resized = 0;
        test.resize(640, 480);
        if (resized === 0) fail("the boot world's resize listener is gone");
        if (!pixelIs(300, 200, [0, 255, 0])) fail("the boot screen is not laid out at the new size");
        test.exit(failures);
      });
    });
  }, function (error) { console.log(error); test.exit(94); });
});
)JS";

constexpr const char* kBadProject = R"JS(
_creatorUI.openScreen({ type: "screen", _style: { backgroundColor: "#ff0000" }, children: [] });
_creatorUI.registerResizeEvent(function () {});
throw new Error("no start");
)JS";

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class WorldSwapListeners : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vantrel-swap-listeners-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }
  ScriptRun runBoot(const std::string& code) {
    const fs::path boot = folder / "boot.js";
    std::ofstream(boot) << kHelpers << code;
    return runScriptFile(boot, {"XDG_DATA_HOME=" + (folder / "data").string()});
  }

  TestServer server;
  fs::path folder;
};

TEST_F(WorldSwapListeners, AnEndedWorldsListenersNeverRunWhileTheNextWorldStarts) {
  HttpReply project;
  project.body = kHelpers + replaced(kProject, "ZOMBIE_URL", server.url("/zombie"));
  server.route("/app.js", project);
  server.route("/done", HttpReply{});
  server.route("/zombie", HttpReply{});

  const ScriptRun run = runBoot(replaced(replaced(kLauncher, "APP_URL", server.url("/app.js")), "DONE_URL",
                                         server.url("/done")));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_NE(run.output.find("[world 2] started"), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("[launcher] back"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("[zombie]"), std::string::npos) << run.output;
  EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
  bool done = false;
  for (const RecordedRequest& request : server.requests()) {
    EXPECT_NE(request.path, "/zombie") << "an ended world fetched " << request.path << "?" << request.query;
    done = done || request.path == "/done";
  }
  EXPECT_TRUE(done) << run.output;
}

TEST_F(WorldSwapListeners, AFailedStartLeavesTheOldWorldsScreenAndListeners) {
  HttpReply bad;
  bad.body = kBadProject;
  server.route("/bad.js", bad);
  const ScriptRun run = runBoot(replaced(kKeeper, "BAD_URL", server.url("/bad.js")));
  EXPECT_EQ(run.status, 0) << run.output;
  EXPECT_EQ(run.output.find("FAILED"), std::string::npos) << run.output;
}

}  // namespace
}  // namespace vantrel::testing
