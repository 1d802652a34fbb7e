// Every example of the script guide runs through vantrel-script, in a folder of its own beside
// the files the guide shows, with the switches its marker names, and prints the lines the guide
// shows after it, in that order. The runner finds the application's resources as it does for
// anyone who runs it from the build. A local HTTP and WebSocket server stands in for the
// addresses the examples use (http://127.0.0.1:8080 and ws://...) and serves the guide's files.

#include "guide_document.h"
#include "runner_script.h"
#include "test_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::GuideExample;

// Records what the example prints and ends the run once it printed the lines the guide shows
// (or, when the guide shows none, a moment after it ran). An example shown ending by itself
// (a "status" option) runs without it.
constexpr const char* kPrelude = R"JS((function () {
  var expected = __EXPECTED__;
  var native = console, seen = 0, finishing = false;
  function finish() {
    if (finishing) return;
    finishing = true;
    setTimeout(function () { test.exit(0); }, 100);
  }
  var wrapped = {};
  ["log", "info", "warn", "error"].forEach(function (name) {
    wrapped[name] = function (value) {
      native[name](value);
      String(value).split("\n").forEach(function (line) {
        if (seen < expected.length && line === expected[seen]) seen += 1;
      });
      if (expected.length > 0 && seen === expected.length) finish();
    };
  });
  globalThis.console = wrapped;
  if (expected.length === 0) setTimeout(finish, 500);
})();
)JS";

// What the launcher does with a URL, for an example the guide shows opened from a web server
// ("opened=url"): it fetches the app and runs it with the URL as its identity. Before that, as the
// local apps the guide shows before it, it stores an owner in "default" and items in "todo-app".
constexpr const char* kLauncher = R"JS(var u = _creatorUtils;
u.localStorageSetValue("owner", "Ana");
u.localStorageSetStorage("todo-app");
u.localStorageSetValue("items", JSON.stringify(["Buy milk", "Call Ana"]));
var url = __URL__;
u.fetch(url, {}, function (id, status) {
  u.run(id, function (error) { console.log("did not open: " + error.message); test.exit(3); }, url, undefined);
}, function (message) { console.log("no answer: " + message); test.exit(4); });
)JS";

// A WAV file of `seconds` of silence: 8 kHz, mono, 16 bits.
std::string silentWav(double seconds) {
  const uint32_t samples = static_cast<uint32_t>(8000 * seconds);
  const uint32_t dataBytes = samples * 2;
  std::string wav;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff); };
  auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff); };
  wav += "RIFF";
  u32(36 + dataBytes);
  wav += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(8000);
  u32(16000);
  u16(2);
  u16(16);
  wav += "data";
  u32(dataBytes);
  wav.append(dataBytes, '\0');
  return wav;
}

std::string replaceAll(std::string text, const std::string& from, const std::string& to) {
  for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size())) {
    text.replace(at, from.size(), to);
  }
  return text;
}

class GuideExamples : public ::testing::TestWithParam<GuideExample> {
 protected:
  static void SetUpTestSuite() {
    server = std::make_unique<vantrel::testing::TestServer>();
    vantrel::testing::HttpReply json;
    json.body = R"({"text": "Hello from the server", "count": 3})";
    json.headers = {{"Content-Type", "application/json"}};
    server->route("/greeting.json", json);
    vantrel::testing::HttpReply wav;
    wav.body = silentWav(0.3);
    wav.headers = {{"Content-Type", "audio/wav"}};
    server->route("/beep.wav", wav);
    server->webSocket("/echo", {}, true);
    vantrel::testing::HttpReply broken;
    broken.body = "var total = 0;\nvar tax = ;\n";
    server->route("/broken.js", broken);
    for (const auto& [name, body] : files()) {
      vantrel::testing::HttpReply file;
      file.body = local(body);
      server->route("/" + name, file);
    }
  }
  static void TearDownTestSuite() { server.reset(); }

  static std::map<std::string, std::string> files() {
    const std::optional<std::string> text = vantrel::testing::readGuide();
    return text ? vantrel::testing::guideFiles(*text) : std::map<std::string, std::string>{};
  }

  // The guide's addresses made the test server's.
  static std::string local(const std::string& text) {
    const std::string base = server->url("");
    const std::string host = base.substr(std::string("http://").size());
    return replaceAll(replaceAll(text, "http://127.0.0.1:8080", base), "ws://127.0.0.1:8080", "ws://" + host);
  }

  static std::unique_ptr<vantrel::testing::TestServer> server;
};

std::string quoted(const std::string& word) {
  std::string out = "'";
  for (char c : word) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

std::vector<std::string> split(const std::string& text, char separator) {
  std::vector<std::string> parts;
  std::istringstream in(text);
  for (std::string part; std::getline(in, part, separator);) {
    if (!part.empty()) parts.push_back(part);
  }
  return parts;
}

std::unique_ptr<vantrel::testing::TestServer> GuideExamples::server;

TEST_P(GuideExamples, RunsAndPrintsWhatTheGuideShows) {
  const GuideExample& example = GetParam();
  ASSERT_FALSE(example.code.empty()) << "the example marker on line " << example.line << " has no ```js block";

  std::string pattern = (fs::temp_directory_path() / "vantrel-guide-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  fs::create_directories(folder / "data");

  const std::string code = local(example.code);
  const bool endsByItself = example.options.count("status") != 0;
  const int status = endsByItself ? std::stoi(example.options.at("status")) : 0;
  const std::string prelude = replaceAll(kPrelude, "__EXPECTED__", nlohmann::json(example.prints).dump());
  const fs::path script = folder / "app.js";
  if (example.options.count("opened") && example.options.at("opened") == "url") {
    const std::string path = "/examples/" + example.name + ".js";
    vantrel::testing::HttpReply app;
    app.body = prelude + code;
    server->route(path, app);
    std::ofstream(script) << replaceAll(kLauncher, "__URL__", nlohmann::json(server->url(path)).dump());
  } else {
    std::ofstream(script) << (endsByItself ? "" : prelude) << code;
  }
  for (const auto& [name, body] : files()) std::ofstream(folder / name) << local(body);

  // No VANTREL_APP_RESOURCES: the runner finds the application's resources by itself. The
  // prelude ends a run long before its bound; one that ends by itself keeps the runner's own.
  std::string command = "env VANTREL_APP_RESOURCES= " + quoted("XDG_DATA_HOME=" + (folder / "data").string()) +
                        " VANTREL_AUDIO_SINK=fake VANTREL_3D_BACKEND=noop DBUS_SESSION_BUS_ADDRESS= " +
                        quoted("XDG_RUNTIME_DIR=" + folder.string()) + " " +
                        quoted(vantrel::testing::scriptRunnerBinary());
  if (!endsByItself) command += " --timeout 60";
  if (example.options.count("switches")) {
    for (const std::string& word : split(example.options.at("switches"), ',')) command += " " + quoted(word);
  }
  command += " " + quoted(script.string()) + " 2>&1";
  const vantrel::testing::ScriptRun run = vantrel::testing::runCommand(command);
  std::error_code error;
  fs::remove_all(folder, error);

  EXPECT_EQ(run.status, status) << "example \"" << example.name << "\" (line " << example.line << ") printed:\n" << run.output;
  // The lines the guide shows, in order, among those printed.
  std::istringstream printed(run.output);
  size_t next = 0;
  for (std::string line; next < example.prints.size() && std::getline(printed, line);) {
    if (line == example.prints[next]) ++next;
  }
  EXPECT_EQ(next, example.prints.size()) << "example \"" << example.name << "\" did not print \""
                                          << (next < example.prints.size() ? example.prints[next] : "") << "\"; it printed:\n"
                                          << run.output;
}

std::vector<GuideExample> examples() {
  const std::optional<std::string> text = vantrel::testing::readGuide();
  return text ? vantrel::testing::guideExamples(*text) : std::vector<GuideExample>{};
}

INSTANTIATE_TEST_SUITE_P(Guide, GuideExamples, ::testing::ValuesIn(examples()),
                         [](const ::testing::TestParamInfo<GuideExample>& example) {
                           std::string name;
                           for (char c : example.param.name) {
                             if (std::isalnum(static_cast<unsigned char>(c))) name += c;
                           }
                           return name.empty() ? "unnamed" + std::to_string(example.index) : name;
                         });

// What the guide says of the runner's frames: without --frames a shown 2D scene draws none, so
// the 2D example prints nothing and the run ends at its bound.
TEST(Guide, SceneExamplesDrawFramesOnlyWithTheSwitch) {
  const std::optional<std::string> text = vantrel::testing::readGuide();
  ASSERT_TRUE(text.has_value()) << "docs/scripting.md cannot be read";
  const std::vector<GuideExample> all = vantrel::testing::guideExamples(*text);
  const auto scene = std::find_if(all.begin(), all.end(), [](const GuideExample& e) { return e.name == "2d"; });
  ASSERT_NE(scene, all.end());
  ASSERT_EQ(scene->options.count("switches"), 1u);
  EXPECT_EQ(scene->options.at("switches"), "--frames");
  ASSERT_FALSE(scene->prints.empty());

  std::string pattern = (fs::temp_directory_path() / "vantrel-guide-frames-XXXXXX").string();
  ASSERT_NE(mkdtemp(pattern.data()), nullptr);
  const fs::path folder = pattern;
  std::ofstream(folder / "app.js") << scene->code;
  const vantrel::testing::ScriptRun run = vantrel::testing::runCommand(
      "env VANTREL_APP_RESOURCES= VANTREL_3D_BACKEND=noop " + quoted("XDG_DATA_HOME=" + folder.string()) + " " +
      quoted(vantrel::testing::scriptRunnerBinary()) + " --timeout 2 " + quoted((folder / "app.js").string()) + " 2>&1");
  std::error_code error;
  fs::remove_all(folder, error);
  EXPECT_EQ(run.status, 124) << run.output;
  EXPECT_EQ(run.output.find(scene->prints.front()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("vantrel-script: timed out after 2 s"), std::string::npos) << run.output;
}

TEST(Guide, HasExamples) {
  const std::optional<std::string> text = vantrel::testing::readGuide();
  ASSERT_TRUE(text.has_value()) << "docs/scripting.md cannot be read";
  EXPECT_GE(vantrel::testing::guideExamples(*text).size(), 15u);
}

// A reader never sees a hidden note, so one left in the guide is a section left unwritten.
TEST(Guide, LeavesNothingToBeWritten) {
  const std::optional<std::string> text = vantrel::testing::readGuide();
  ASSERT_TRUE(text.has_value()) << "docs/scripting.md cannot be read";
  std::istringstream lines(*text);
  int number = 0;
  for (std::string line; std::getline(lines, line);) {
    ++number;
    for (const char* marker : {"PENDING", "TODO", "FIXME"}) {
      EXPECT_EQ(line.find(marker), std::string::npos) << "line " << number << ": " << line;
    }
  }
}

}  // namespace
