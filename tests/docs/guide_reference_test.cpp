// The guide's reference tables against a real script world: every member of every global the
// runtime installs is listed under its global, and nothing is listed that the world does not
// have (members the application alone adds are marked "application only").

#include "guide_document.h"
#include "runner_script.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

namespace {

namespace fs = std::filesystem;

// Prints one JSON line: each object global with its members, and the global functions. Names
// of the standard library (capitalised constructors and namespaces, the standard functions)
// and the runner's own "test" are left out.
constexpr const char* kSurvey = R"JS((function () {
var standard = ["undefined", "NaN", "Infinity", "globalThis", "isNaN", "isFinite", "escape", "unescape",
  "decodeURI", "decodeURIComponent", "encodeURI", "encodeURIComponent", "eval", "parseInt", "parseFloat",
  "queueMicrotask", "test"];
var survey = {objects: {}, functions: []};
Object.getOwnPropertyNames(globalThis).forEach(function (name) {
  if (standard.indexOf(name) >= 0 || /^[A-Z]/.test(name)) return;
  var value = globalThis[name];
  if (typeof value === "function") {
    survey.functions.push(name);
  } else if (value !== null && typeof value === "object") {
    var members = [];
    for (var key in value) members.push(key);
    Object.getOwnPropertyNames(value).forEach(function (key) { if (members.indexOf(key) < 0) members.push(key); });
    survey.objects[name] = members;
  }
});
console.log("SURVEY " + JSON.stringify(survey));
test.exit(0);
})();
)JS";

nlohmann::json surveyWorld() {
  std::string pattern = (fs::temp_directory_path() / "vantrel-guide-survey-XXXXXX").string();
  if (mkdtemp(pattern.data()) == nullptr) return nullptr;
  const fs::path folder = pattern;
  std::ofstream(folder / "survey.js") << kSurvey;
  const vantrel::testing::ScriptRun run =
      vantrel::testing::runScriptFile(folder / "survey.js", {"VANTREL_3D_BACKEND=noop"});
  std::error_code error;
  fs::remove_all(folder, error);
  const size_t at = run.output.find("SURVEY ");
  if (run.status != 0 || at == std::string::npos) return nullptr;
  const size_t end = run.output.find('\n', at);
  return nlohmann::json::parse(run.output.substr(at + 7, end - at - 7), nullptr, false);
}

std::string joined(const std::set<std::string>& names) {
  std::string all;
  for (const std::string& name : names) all += (all.empty() ? "" : ", ") + name;
  return all;
}

TEST(GuideReference, ListsEveryMemberOfEveryGlobalAndNothingElse) {
  const std::optional<std::string> text = vantrel::testing::readGuide();
  ASSERT_TRUE(text.has_value()) << "docs/scripting.md cannot be read";
  const vantrel::testing::GuideReference reference = vantrel::testing::guideReference(*text);
  const nlohmann::json survey = surveyWorld();
  ASSERT_TRUE(survey.is_object()) << "the survey script did not run";

  std::map<std::string, std::set<std::string>> world;
  for (const auto& [name, members] : survey["objects"].items()) {
    for (const auto& member : members) world[name].insert(member.get<std::string>());
  }
  for (const auto& name : survey["functions"]) world["Global functions"].insert(name.get<std::string>());
  ASSERT_GE(world.size(), 7u);  // the five bridges, console and the global functions

  for (const auto& [global, members] : world) {
    const auto documented = reference.members.find(global);
    if (documented == reference.members.end()) {
      ADD_FAILURE() << "the reference has no section \"### `" << global << "`\" for: " << joined(members);
      continue;
    }
    std::set<std::string> missing, unknown;
    for (const std::string& member : members) {
      if (!documented->second.count(member)) missing.insert(member);
    }
    for (const std::string& member : documented->second) {
      if (!members.count(member) && !reference.applicationOnly.count(global + "." + member)) unknown.insert(member);
    }
    EXPECT_TRUE(missing.empty()) << "`" << global << "` members missing from the guide: " << joined(missing);
    EXPECT_TRUE(unknown.empty()) << "`" << global << "` members in the guide that the world lacks: " << joined(unknown);
  }
  for (const auto& [section, members] : reference.members) {
    EXPECT_TRUE(world.count(section)) << "the reference documents \"" << section << "\", which no world has";
  }
}

}  // namespace
