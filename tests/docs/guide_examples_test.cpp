// The guide's examples as a reader runs them, one after another on one machine: the whole set
// twice in one storage folder, first in the guide's order and then backwards. Each prints the
// lines the guide shows after it both times, and the same lines both times, whatever ran before
// it; every other line it prints on standard output (the runtime's own) the guide explains. A
// local HTTP and WebSocket server answers as the guide's server does: the guide's files, a beep
// at /beep.wav and an echo socket at /echo.

#include "guide_document.h"
#include "guide_runs.h"
#include "runner_script.h"
#include "test_server.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

namespace fs = std::filesystem;
using vantrel::testing::ExampleRun;
using vantrel::testing::GuideExample;

// What the launcher does with a URL, for an example the guide shows opened from a web server
// ("opened=url"): it fetches the app and runs it with the URL as its identity. Before that, as
// local apps do, it stores an owner in "default" and items in "todo-app" (the test puts the
// local stores back afterwards).
constexpr const char* kLauncher = R"JS(var u = _creatorUtils;
u.localStorageSetValue("owner", "Ana");
u.localStorageSetStorage("todo-app");
u.localStorageSetValue("items", JSON.stringify(["Buy milk", "Call Ana"]));
var url = __URL__;
u.fetch(url, {}, function (id, status) {
  u.run(id, function (error) { console.log("did not open: " + error.message); test.exit(3); }, url, undefined);
}, function (message) { console.log("no answer: " + message); test.exit(4); });
)JS";

// The beep the guide's server makes: 0.3 s of a 440 Hz tone, 8000 samples a second, mono, 16 bits.
std::string beepWav() {
  constexpr uint32_t kRate = 8000;
  constexpr uint32_t kSamples = 2400;
  std::string wav;
  auto u32 = [&](uint32_t v) { for (int i = 0; i < 4; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff); };
  auto u16 = [&](uint16_t v) { for (int i = 0; i < 2; ++i) wav += static_cast<char>((v >> (8 * i)) & 0xff); };
  wav += "RIFF";
  u32(36 + kSamples * 2);
  wav += "WAVEfmt ";
  u32(16);
  u16(1);
  u16(1);
  u32(kRate);
  u32(kRate * 2);
  u16(2);
  u16(16);
  wav += "data";
  u32(kSamples * 2);
  for (uint32_t i = 0; i < kSamples; ++i) {
    u16(static_cast<uint16_t>(static_cast<int16_t>(8000 * std::sin(2 * std::numbers::pi * 440 * i / kRate))));
  }
  return wav;
}

// A server that answers as the guide's: its files by name, the beep, the echo socket; and the
// examples shown opened from a web server, recorded.
std::unique_ptr<vantrel::testing::TestServer> guideServer(const std::vector<GuideExample>& examples) {
  auto server = std::make_unique<vantrel::testing::TestServer>();
  const std::string base = server->url("");
  for (const auto& [name, body] : vantrel::testing::guideFilesOrNone()) {
    vantrel::testing::HttpReply file;
    file.body = vantrel::testing::withServer(body, base);
    server->route("/" + name, file);
  }
  vantrel::testing::HttpReply wav;
  wav.body = beepWav();
  wav.headers = {{"Content-Type", "audio/wav"}};
  server->route("/beep.wav", wav);
  server->webSocket("/echo", {}, true);
  for (const GuideExample& example : examples) {
    if (example.options.count("opened") == 0) continue;
    vantrel::testing::HttpReply app;
    app.body = vantrel::testing::recordedCode(example, base);
    server->route("/examples/" + example.name + ".js", app);
  }
  return server;
}

// The local stores of a storage folder (its "project_" files), to put them back as they were.
class LocalStores {
 public:
  explicit LocalStores(const fs::path& dataHome) : folder_(dataHome / "Vantrel" / "storage") {
    for (const fs::path& file : files()) {
      std::ifstream in(file, std::ios::binary);
      std::ostringstream text;
      text << in.rdbuf();
      kept_[file] = text.str();
    }
  }
  void putBack() const {
    std::error_code error;
    for (const fs::path& file : files()) {
      if (!kept_.count(file)) fs::remove(file, error);
    }
    for (const auto& [file, text] : kept_) std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
  }

 private:
  std::vector<fs::path> files() const {
    std::vector<fs::path> found;
    std::error_code error;
    for (const auto& entry : fs::directory_iterator(folder_, error)) {
      if (entry.path().filename().string().rfind("project_", 0) == 0) found.push_back(entry.path());
    }
    return found;
  }

  fs::path folder_;
  std::map<fs::path, std::string> kept_;
};

// Whether an example may read or change stores: it names them, or a file of the guide it names
// does, or it is opened from a web server (before which the launcher stores values).
bool usesStorage(const GuideExample& example, const std::map<std::string, std::string>& files) {
  if (example.code.find("localStorage") != std::string::npos || example.options.count("opened")) return true;
  return std::any_of(files.begin(), files.end(), [&](const auto& file) {
    return example.code.find(file.first) != std::string::npos && file.second.find("localStorage") != std::string::npos;
  });
}

ExampleRun runOne(const GuideExample& example, const vantrel::testing::TestServer& server, const fs::path& dataHome) {
  const std::string base = server.url("");
  if (example.options.count("opened") == 0) return vantrel::testing::runExample(example, base, dataHome);
  const LocalStores before(dataHome);
  const std::string url = server.url("/examples/" + example.name + ".js");
  ExampleRun run = vantrel::testing::runExampleCode(
      example, vantrel::testing::replaceAll(kLauncher, "__URL__", nlohmann::json(url).dump()), base, dataHome);
  before.putBack();
  // The reader opens it as app.js beside the server: so the launcher's download names it.
  run.standardOutput = vantrel::testing::replaceAll(run.standardOutput, url, base + "/app.js");
  return run;
}

// One pass over the examples in `order`. Those that use storage run one after another in that
// order; the others run beside them, three at a time, also in that order: each of them reads and
// writes no store, so what ran before it is what counts, not what runs beside it.
std::vector<ExampleRun> runPass(const std::vector<GuideExample>& examples, const std::vector<size_t>& order,
                                const vantrel::testing::TestServer& server, const fs::path& dataHome) {
  const std::map<std::string, std::string> files = vantrel::testing::guideFilesOrNone();
  std::vector<size_t> storing, others;
  for (size_t index : order) (usesStorage(examples[index], files) ? storing : others).push_back(index);

  std::vector<ExampleRun> runs(examples.size());
  std::atomic<size_t> next{0};
  auto takeOthers = [&] {
    for (size_t at = next++; at < others.size(); at = next++) runs[others[at]] = runOne(examples[others[at]], server, dataHome);
  };
  std::vector<std::thread> workers;
  workers.emplace_back([&] {
    for (size_t index : storing) runs[index] = runOne(examples[index], server, dataHome);
  });
  for (int i = 0; i < 3; ++i) workers.emplace_back(takeOthers);
  for (std::thread& worker : workers) worker.join();
  return runs;
}

// The values the stores of a storage folder hold, by store file: those that hold any.
std::map<std::string, std::string> storedValues(const fs::path& dataHome) {
  std::map<std::string, std::string> stored;
  std::error_code error;
  for (const auto& entry : fs::directory_iterator(dataHome / "Vantrel" / "storage", error)) {
    if (entry.path().extension() != ".json") continue;
    std::ifstream in(entry.path(), std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    const nlohmann::json values = nlohmann::json::parse(text.str(), nullptr, false);
    if (!values.is_object() || !values.empty()) stored[entry.path().filename().string()] = text.str();
  }
  return stored;
}

std::string shown(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += "  " + line + "\n";
  return text;
}

TEST(GuideExamples, PrintWhatTheGuideShowsTwiceInOneStorageFolder) {
  const std::vector<GuideExample> examples = vantrel::testing::guideExamplesOrNone();
  ASSERT_GE(examples.size(), 15u) << "docs/scripting.md cannot be read, or has lost its examples";
  for (const GuideExample& example : examples) {
    ASSERT_FALSE(example.code.empty()) << "the example marker on line " << example.line << " has no ```js block";
    // A recorded run ends a moment after the last console line shown: a line of the runtime's
    // shown after it might come too late.
    if (example.options.count("status") == 0 && !example.prints.empty()) {
      EXPECT_FALSE(vantrel::testing::isRuntimeLine(example.prints.back()))
          << "example \"" << example.name << "\" (line " << example.line << ") is shown ending in a line of the "
          << "runtime's own, which its run does not wait for: " << example.prints.back();
    }
  }
  const std::string guideText = vantrel::testing::readGuide().value_or("");
  const auto server = guideServer(examples);
  const fs::path dataHome = vantrel::testing::privateFolder("vantrel-guide-data");
  ASSERT_FALSE(dataHome.empty());

  std::vector<size_t> order(examples.size());
  for (size_t i = 0; i < order.size(); ++i) order[i] = i;
  const std::vector<ExampleRun> first = runPass(examples, order, *server, dataHome);
  // Every example took away what it stored: the stores hold nothing.
  EXPECT_EQ(storedValues(dataHome), (std::map<std::string, std::string>{})) << "after the run in the guide's order";
  std::reverse(order.begin(), order.end());
  const std::vector<ExampleRun> second = runPass(examples, order, *server, dataHome);
  EXPECT_EQ(storedValues(dataHome), (std::map<std::string, std::string>{})) << "after the run backwards";
  std::error_code error;
  fs::remove_all(dataHome, error);

  for (size_t i = 0; i < examples.size(); ++i) {
    const GuideExample& example = examples[i];
    const int status = example.options.count("status") ? std::stoi(example.options.at("status")) : 0;
    for (const auto& [pass, run] : {std::pair{"in the guide's order", &first[i]}, std::pair{"backwards", &second[i]}}) {
      EXPECT_EQ(run->status, status) << "example \"" << example.name << "\" (line " << example.line << "), run "
                                     << pass << ", printed:\n" << run->output;
      const std::optional<std::string> missing = vantrel::testing::missingLine(example, run->output, server->url(""));
      EXPECT_FALSE(missing.has_value()) << "example \"" << example.name << "\" (line " << example.line << "), run "
                                        << pass << ", did not print \"" << missing.value_or("") << "\"; it printed:\n"
                                        << run->output;
      // What a reader sees on standard output the guide shows or explains: the runtime's own
      // lines too.
      const std::vector<std::string> untold =
          vantrel::testing::untoldLines(example, *run, server->url(""), guideText);
      EXPECT_TRUE(untold.empty()) << "example \"" << example.name << "\" (line " << example.line << "), run " << pass
                                  << ", printed lines the guide neither shows nor explains:\n" << shown(untold)
                                  << "it printed:\n" << run->standardOutput;
    }
    if (first[i].console && second[i].console) {
      EXPECT_EQ(*first[i].console, *second[i].console)
          << "example \"" << example.name << "\" printed other lines the second time; the first time:\n"
          << shown(*first[i].console) << "the second time:\n" << shown(*second[i].console);
    }
  }
}

// What the guide says of the runner's frames: without --frames a shown 2D scene draws none, so
// the 2D example prints nothing and the run ends at its bound.
TEST(Guide, SceneExamplesDrawFramesOnlyWithTheSwitch) {
  const std::vector<GuideExample> all = vantrel::testing::guideExamplesOrNone();
  const auto scene = std::find_if(all.begin(), all.end(), [](const GuideExample& e) { return e.name == "2d"; });
  ASSERT_NE(scene, all.end()) << "the guide has no example \"2d\"";
  ASSERT_EQ(scene->options.count("switches"), 1u);
  EXPECT_EQ(scene->options.at("switches"), "--frames");
  ASSERT_FALSE(scene->prints.empty());

  const fs::path folder = vantrel::testing::privateFolder("vantrel-guide-frames");
  ASSERT_FALSE(folder.empty());
  std::ofstream(folder / "app.js") << scene->code;
  const vantrel::testing::ScriptRun run = vantrel::testing::runCommand(
      "env VANTREL_APP_RESOURCES= VANTREL_3D_BACKEND=noop " +
      vantrel::testing::shellWord("XDG_DATA_HOME=" + folder.string()) + " " +
      vantrel::testing::shellWord(vantrel::testing::scriptRunnerBinary()) + " --timeout 2 " +
      vantrel::testing::shellWord((folder / "app.js").string()) + " 2>&1");
  std::error_code error;
  fs::remove_all(folder, error);
  EXPECT_EQ(run.status, 124) << run.output;
  EXPECT_EQ(run.output.find(scene->prints.front()), std::string::npos) << run.output;
  EXPECT_NE(run.output.find("vantrel-script: timed out after 2 s"), std::string::npos) << run.output;
}

std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The examples that show what they print on standard error print exactly that there, and on
// standard output exactly the lines shown after them: an uncaught error's two lines go to both.
TEST(Guide, ErrorLinesGoToTheStreamsTheGuideShows) {
  const fs::path dataHome = vantrel::testing::privateFolder("vantrel-guide-streams");
  ASSERT_FALSE(dataHome.empty());
  size_t shown = 0;
  for (const GuideExample& example : vantrel::testing::guideExamplesOrNone()) {
    if (!example.errors) continue;
    SCOPED_TRACE(example.name);
    ++shown;
    ASSERT_EQ(example.options.count("status"), 1u) << "an example whose error ends it says with which status";
    const ExampleRun run = vantrel::testing::runExample(example, "http://127.0.0.1:8080", dataHome);
    EXPECT_EQ(run.status, std::stoi(example.options.at("status"))) << run.output;
    EXPECT_EQ(linesOf(run.standardOutput), example.prints) << run.output;
    EXPECT_EQ(linesOf(run.standardError), *example.errors) << run.output;
  }
  std::error_code error;
  fs::remove_all(dataHome, error);
  EXPECT_GT(shown, 0u) << "the guide shows no example's standard error";
}

// Bodies start pickable: in the guide's picking example the floor is a body and nothing more,
// looked at before the example's one call of physicsSetPickable, and both the ray and the press
// find it; once it is unpickable they do not.
TEST(Guide, ThePickingExampleFindsABodyMadeWithoutPhysicsSetPickable) {
  const std::vector<GuideExample> all = vantrel::testing::guideExamplesOrNone();
  const auto picking = std::find_if(all.begin(), all.end(), [](const GuideExample& e) { return e.name == "3d-picking"; });
  ASSERT_NE(picking, all.end()) << "the guide has no example \"3d-picking\"";
  const std::string& code = picking->code;
  const size_t body = code.find("physicsCreateBox(floor,");
  const size_t firstLook = code.find("\nlook();");
  const size_t unpickable = code.find("physicsSetPickable(floorBody, false)");
  ASSERT_NE(body, std::string::npos) << code;
  ASSERT_NE(unpickable, std::string::npos) << code;
  EXPECT_LT(body, firstLook);
  EXPECT_LT(firstLook, unpickable);
  EXPECT_EQ(code.find("physicsSetPickable"), unpickable) << "the floor's body is made pickable by hand";
  for (const char* collider : {"setColliderBox(floor", "setColliderSphere(floor", "setColliderFromMesh(floor"}) {
    EXPECT_EQ(code.find(collider), std::string::npos) << "the floor has a pick collider: " << collider;
  }
  const std::vector<std::string> expected = {
      "a ray straight down hits the floor, a press on the crate picks the floor",
      "a ray straight down hits nothing, a press on the crate picks the crate"};
  EXPECT_EQ(picking->prints, expected);

  const fs::path dataHome = vantrel::testing::privateFolder("vantrel-guide-picking");
  ASSERT_FALSE(dataHome.empty());
  const ExampleRun run = vantrel::testing::runExample(*picking, "http://127.0.0.1:8080", dataHome);
  std::error_code error;
  fs::remove_all(dataHome, error);
  EXPECT_EQ(run.status, 0) << run.output;
  ASSERT_TRUE(run.console.has_value()) << run.output;
  EXPECT_EQ(*run.console, expected) << run.output;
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
