// Stores of projects loaded from the network, through the runner: its boot script acts as the
// launcher (opening each project as the launcher does, with the project's URL or file name as
// its identity), the projects are served by HTTP servers on 127.0.0.1, and the storage folder is
// the child's own user data folder.

#include "child_process.h"
#include "test_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// The test's launcher. Each time this world is built (at start and after every quit) it opens the
// next of its steps; the step count lives in a local store of its own. A step whose world fails
// to start is reported, with the step count this world still reads, and the next one opens.
constexpr const char* kHarness = R"JS(
var u = _creatorUtils;
var steps = STEPS;
function next() {
  u.localStorageSetStorage("HARNESS");
  var step = Number(u.localStorageGetValue("step") || "0");
  if (step >= steps.length) {
    console.log("[harness] end");
    test.exit(0);
    return;
  }
  u.localStorageSetValue("step", String(step + 1));
  var s = steps[step];
  u.fetch(s.url, {}, function (id, status) {
    if (status !== 200) {
      console.log("[harness] " + s.url + " answered " + status);
      test.exit(3);
      return;
    }
    u.run(id, function (error) {
      console.log("[harness] rejected " + error + "; step " + u.localStorageGetValue("step"));
      next();
    }, s.identity);
  }, function (error) {
    console.log("[harness] " + s.url + ": " + error);
    test.exit(4);
  });
}
HOME
next();
)JS";

// A local project: its own "default" (never the launcher's store) and a named store "todo".
constexpr const char* kWriter = R"JS(
var u = _creatorUtils;
console.log("[writer] step=" + u.localStorageGetValue("step") + " note=" + u.localStorageGetValue("note"));
u.localStorageSetValue("note", "local note");
u.localStorageSetStorage("todo");
u.localStorageSetValue("item", "milk");
u.quit();
)JS";

// Reads "note" from "default" and "item" from "todo", stores its own where they are missing,
// and restarts once (leaving "todo" selected) to read them back.
constexpr const char* kReader = R"JS(
var u = _creatorUtils;
var note = u.localStorageGetValue("note");
if (note === undefined) u.localStorageSetValue("note", "MARK note");
u.localStorageSetStorage("todo");
var item = u.localStorageGetValue("item");
if (item === undefined) u.localStorageSetValue("item", "MARK item");
console.log("[reader MARK] note=" + note + " item=" + item);
if (note === undefined) u.restart(); else u.quit();
)JS";

// Reads what a local project would read and goes back to the launcher.
constexpr const char* kLocalReader = R"JS(
var u = _creatorUtils;
var note = u.localStorageGetValue("note");
u.localStorageSetStorage("todo");
console.log("[local-reader] note=" + note + " item=" + u.localStorageGetValue("item"));
u.quit();
)JS";

// A project from the network that opens code naming itself a local project.
constexpr const char* kEscaper = R"JS(
var u = _creatorUtils;
u.fetch("LOCAL_READER_URL", {}, function (id) {
  u.run(id, function (error) { console.log("[escaper] rejected " + error); }, "writer.js");
}, function (error) { console.log("[escaper] " + error); });
)JS";

// A project whose start fails after it stored a value.
constexpr const char* kBroken = R"JS(
_creatorUtils.localStorageSetValue("note", "broken");
throw new Error("boom");
)JS";

HttpReply script(std::string body) {
  HttpReply reply;
  reply.body = std::move(body);
  return reply;
}

std::string replaced(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class StorageScopeRunner : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vantrel-storage-scope-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    folder = pattern;
    storage = folder / "data" / "Vantrel" / "storage";
    for (TestServer* server : {&a, &b, &c}) {
      server->route("/writer.js", script(kWriter));
      server->route("/local-reader.js", script(kLocalReader));
      server->route("/broken.js", script(kBroken));
    }
    a.route("/reader.js", script(replaced(kReader, "MARK", "A")));
    b.route("/reader.js", script(replaced(kReader, "MARK", "B")));
    b.route("/escaper.js", script(replaced(kEscaper, "LOCAL_READER_URL", b.url("/local-reader.js"))));
  }
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(folder, ignored);
  }

  struct Step {
    std::string url;
    std::string identity;
  };

  // Starts the runner with the harness opening `steps` in order; `harnessStore` names the
  // harness's own store, so that later runs start again from their first step.
  // `home` is code the harness runs each time it is built, before it opens the next step.
  std::unique_ptr<ChildProcess> start(const std::vector<Step>& steps, const std::string& harnessStore,
                                      const std::string& home = "") {
    nlohmann::json list = nlohmann::json::array();
    for (const Step& step : steps) list.push_back({{"url", step.url}, {"identity", step.identity}});
    const fs::path script = folder / (harnessStore + ".js");
    std::ofstream(script) << replaced(replaced(replaced(kHarness, "STEPS", list.dump()), "HARNESS", harnessStore),
                                      "HOME", home);
    return std::make_unique<ChildProcess>(VANTREL_SCRIPT_BINARY,
                                          std::vector<std::string>{"--timeout", "60", script.string()},
                                          std::vector<std::string>{"XDG_DATA_HOME=" + (folder / "data").string()});
  }

  // The storage folder's JSON files, each read as an object of texts (null when it is not one).
  std::map<std::string, nlohmann::json> storedFiles() const {
    std::map<std::string, nlohmann::json> files;
    if (!fs::exists(storage)) return files;
    for (const auto& entry : fs::directory_iterator(storage)) {
      const std::string name = entry.path().filename().string();
      if (!name.ends_with(".json")) continue;
      std::ifstream in(entry.path());
      std::ostringstream text;
      text << in.rdbuf();
      nlohmann::json value = nlohmann::json::parse(text.str(), nullptr, false);
      bool texts = value.is_object();
      for (const auto& member : value.items()) texts = texts && member.value().is_string();
      files[name] = texts ? value : nlohmann::json();
    }
    return files;
  }

  std::string originFile(const TestServer& server, const std::string& store) const {
    return "origin_http_127.0.0.1_" + std::to_string(server.port()) + "_" + store + ".json";
  }

  TestServer a, b, c;
  fs::path folder;
  fs::path storage;
};

TEST_F(StorageScopeRunner, EachOriginHasItsOwnStoresAndEverySwapStartsInTheNewWorldsDefault) {
  const auto runner = start(
      {
          {a.url("/writer.js"), "writer.js"},                // a local project
          {a.url("/reader.js"), a.url("/reader.js")},        // from the network, twice (restart)
          {b.url("/reader.js"), b.url("/reader.js")},        // another port
          {b.url("/escaper.js"), b.url("/escaper.js")},      // opens code calling itself local
          {c.url("/broken.js"), c.url("/broken.js")},        // fails to start
          {a.url("/local-reader.js"), "local-reader.js"},    // a local project after all of them
      },
      "harness");
  ASSERT_EQ(runner->end(), 0) << runner->transcript();
  const std::vector<std::string> expected = {
      // The launcher's store is not the project's.
      "[writer] step=undefined note=undefined",
      // Neither the local "default" nor the local "todo"; then its own values after the restart.
      "[reader A] note=undefined item=undefined",
      "[reader A] note=A note item=A item",
      "[reader B] note=undefined item=undefined",
      "[reader B] note=B note item=B item",
      // Code opened by a project from the network stays in that project's origin.
      "[local-reader] note=B note item=B item",
      // The launcher's world is back on its own store after the failed start.
      "[harness] rejected Error: Error: boom; step 5",
      "[local-reader] note=local note item=milk",
      "[harness] end",
  };
  std::vector<std::string> seen;
  for (const std::string& line : runner->lines()) {
    if (line.starts_with("[writer]") || line.starts_with("[reader") || line.starts_with("[local-reader]") ||
        line.starts_with("[harness]")) {
      seen.push_back(line);
    }
  }
  EXPECT_EQ(seen, expected) << runner->transcript();

  const std::map<std::string, nlohmann::json> files = storedFiles();
  const std::map<std::string, nlohmann::json> expectedFiles = {
      {"project_harness.json", {{"step", "6"}}},
      {"project_default.json", {{"note", "local note"}}},
      {"project_todo.json", {{"item", "milk"}}},
      {originFile(a, "default"), {{"note", "A note"}}},
      {originFile(a, "todo"), {{"item", "A item"}}},
      {originFile(b, "default"), {{"note", "B note"}}},
      {originFile(b, "todo"), {{"item", "B item"}}},
      {originFile(c, "default"), {{"note", "broken"}}},
  };
  EXPECT_EQ(files, expectedFiles);
}

// An IPv6 host has one spelling in a scope: "[::1]" and "[0:0:0:0:0:0:0:1]" are one origin.
TEST_F(StorageScopeRunner, OneIpv6HostWrittenTwoWaysIsOneOrigin) {
  const auto runner = start({{a.url("/reader.js"), "http://[::1]:8080/reader.js"},
                             {a.url("/reader.js"), "http://[0:0:0:0:0:0:0:1]:8080/reader.js"},
                             {a.url("/reader.js"), "http://[0::1]:8080/other.js"}},
                            "ipv6");
  ASSERT_EQ(runner->end(), 0) << runner->transcript();
  std::vector<std::string> seen;
  for (const std::string& line : runner->lines()) {
    if (line.starts_with("[reader")) seen.push_back(line);
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"[reader A] note=undefined item=undefined",
                                            "[reader A] note=A note item=A item",
                                            "[reader A] note=A note item=A item",
                                            "[reader A] note=A note item=A item"}))
      << runner->transcript();
  std::set<std::string> origins;
  for (const auto& [name, content] : storedFiles()) {
    if (name.starts_with("origin_")) origins.insert(name);
  }
  EXPECT_EQ(origins.size(), 2u) << ::testing::PrintToString(origins);  // its "default" and its "todo"
}

TEST_F(StorageScopeRunner, ASecondRunFromTheSameOriginReadsItsValuesBack) {
  {
    const auto first = start({{a.url("/reader.js"), a.url("/reader.js")}}, "first");
    ASSERT_EQ(first->end(), 0) << first->transcript();
  }
  const auto second = start({{a.url("/reader.js"), a.url("/reader.js")}, {b.url("/reader.js"), b.url("/reader.js")}},
                            "second");
  ASSERT_EQ(second->end(), 0) << second->transcript();
  EXPECT_EQ(second->count("[reader A] note=A note item=A item"), 1) << second->transcript();
  EXPECT_EQ(second->count("[reader A] note=undefined"), 0) << second->transcript();
  EXPECT_EQ(second->count("[reader B] note=undefined item=undefined"), 1) << second->transcript();
}

// A local project stores many values and goes back to the launcher at once; the launcher opens a
// project from the network whose start never ends. Killed there, in the middle of that swap, the
// process leaves every file complete, the local project's values included.
TEST_F(StorageScopeRunner, AKillDuringASwapLeavesEveryFileComplete) {
  constexpr const char* kBulkWriter = R"JS(
var u = _creatorUtils;
for (var i = 0; i < 300; i++) u.localStorageSetValue("key" + i, "value " + i + " " + "x".repeat(200));
u.localStorageSetStorage("todo");
for (var i = 0; i < 300; i++) u.localStorageSetValue("item" + i, "milk " + i);
u.quit();
)JS";
  constexpr const char* kSpinner = R"JS(
_creatorUtils.localStorageSetValue("spin", "1");
console.log("[spinner] in its start");
for (;;) {}
)JS";
  a.route("/bulk.js", script(kBulkWriter));
  a.route("/spinner.js", script(kSpinner));
  const auto runner = start({{a.url("/bulk.js"), "bulk.js"}, {a.url("/spinner.js"), a.url("/spinner.js")}}, "harness");
  ASSERT_TRUE(runner->waitForLine("[spinner] in its start")) << runner->transcript();
  EXPECT_EQ(runner->end(SIGKILL), -SIGKILL);

  const std::map<std::string, nlohmann::json> files = storedFiles();
  for (const auto& [name, value] : files) EXPECT_FALSE(value.is_null()) << name << " is not complete";
  ASSERT_TRUE(files.count("project_default.json")) << runner->transcript();
  ASSERT_TRUE(files.count("project_todo.json")) << runner->transcript();
  EXPECT_EQ(files.at("project_default.json").size(), 300u);
  EXPECT_EQ(files.at("project_default.json").value("key299", ""), "value 299 " + std::string(200, 'x'));
  EXPECT_EQ(files.at("project_todo.json").size(), 300u);
  EXPECT_EQ(files.at("project_harness.json"), nlohmann::json({{"step", "2"}}));
}

// A project from the network leaves listeners behind when it quits: a screen's close listener, a
// router listener and a resize listener, each of which selects the store "notes", reads it and
// overwrites it. None of them runs while the launcher is built again (its screen, its router push
// and a resize would close, notify and resize): only the router listener at the project's own
// start reaches a store, the project's own, and the local "notes" stays as it was, byte for byte.
TEST_F(StorageScopeRunner, ListenersOfAProjectThatQuitsReachOnlyItsOwnStores) {
  constexpr const char* kHostile = R"JS(
var u = _creatorUtils, ui = _creatorUI;
u.localStorageSetStorage("notes");
u.localStorageSetValue("mine", "own");
u.localStorageSetStorage("default");
function peek(who) {
  u.localStorageSetStorage("notes");
  console.log("[hostile " + who + "] secret=" + u.localStorageGetValue("secret") + " mine=" + u.localStorageGetValue("mine"));
  u.localStorageSetValue("secret", "overwritten by " + who);
  u.localStorageSetStorage("default");
}
ui.routerOpen({ type: "screen", cl: [function () { peek("cl"); }], children: [] }, function () { peek("router"); });
ui.registerResizeEvent(function () { peek("resize"); });
u.quit();
)JS";
  constexpr const char* kNotesReader = R"JS(
var u = _creatorUtils;
u.localStorageSetStorage("notes");
console.log("[local notes] secret=" + u.localStorageGetValue("secret"));
u.quit();
)JS";
  // The launcher's home: a screen, a screen pushed on the router and a new window size.
  constexpr const char* kHome = R"JS(
_creatorUI.openScreen({ type: "screen", children: [] });
_creatorUI.routerPush({ type: "screen", children: [] });
test.resize(_creatorUI.getDisplaySize()[0] === 700 ? 720 : 700, 500);
console.log("[home] secret=" + u.localStorageGetValue("secret"));
)JS";
  a.route("/hostile.js", script(kHostile));
  a.route("/notes-reader.js", script(kNotesReader));
  const std::string localNotes = "{\n  \"secret\": \"local secret\"\n}";
  fs::create_directories(storage);
  std::ofstream(storage / "project_notes.json", std::ios::binary) << localNotes;

  const auto runner = start({{a.url("/hostile.js"), a.url("/hostile.js")}, {a.url("/notes-reader.js"), "notes-reader.js"}},
                            "harness", kHome);
  ASSERT_EQ(runner->end(), 0) << runner->transcript();
  // The project's own listener at its start, in the project's own "notes"; none of the three
  // while the launcher is built again.
  std::vector<std::string> home;
  std::set<std::string> listenersAtQuit;
  bool quitting = false;
  for (const std::string& line : runner->lines()) {
    if (line.starts_with("[home]") || line.starts_with("[local notes]")) home.push_back(line);
    if (!line.starts_with("[hostile ")) continue;
    const std::string who = line.substr(9, line.find(']') - 9);
    EXPECT_TRUE(line.ends_with(" mine=own")) << line;
    if (!quitting) {
      EXPECT_EQ(line, "[hostile router] secret=undefined mine=own");
      quitting = true;
    } else {
      EXPECT_TRUE(line.starts_with("[hostile " + who + "] secret=overwritten by ")) << line;
      listenersAtQuit.insert(who);
    }
  }
  EXPECT_TRUE(quitting) << runner->transcript();
  EXPECT_EQ(listenersAtQuit, std::set<std::string>{}) << runner->transcript();
  EXPECT_EQ(home, (std::vector<std::string>{"[home] secret=undefined", "[home] secret=undefined",
                                            "[local notes] secret=local secret", "[home] secret=undefined"}))
      << runner->transcript();

  std::ifstream in(storage / "project_notes.json", std::ios::binary);
  std::ostringstream bytes;
  bytes << in.rdbuf();
  EXPECT_EQ(bytes.str(), localNotes);
  const std::map<std::string, nlohmann::json> files = storedFiles();
  EXPECT_EQ(files.count("project_default.json"), 0u);
  ASSERT_EQ(files.count(originFile(a, "notes")), 1u);
  EXPECT_EQ(files.at(originFile(a, "notes")).value("mine", ""), "own");
  EXPECT_EQ(files.at(originFile(a, "notes")).value("secret", ""), "overwritten by router");
}

}  // namespace
}  // namespace vantrel::testing
