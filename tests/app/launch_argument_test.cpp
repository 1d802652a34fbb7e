// Which project the launcher is asked to open, and how the argument list reaches the script.

#include "launch_argument.h"
#include "services/network/launch_rule.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <optional>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class TempFolder {
 public:
  TempFolder() {
    std::string pattern = (fs::temp_directory_path() / "vantrel-app-XXXXXX").string();
    path_ = mkdtemp(pattern.data());
  }
  ~TempFolder() {
    std::error_code error;
    fs::remove_all(path_, error);
  }
  const fs::path& path() const { return path_; }
  void write(const std::string& name, const std::string& text) const {
    fs::create_directories((path_ / name).parent_path());
    std::ofstream(path_ / name) << text;
  }

 private:
  fs::path path_;
};

// The first argument that is not a switch names the project; what follows it is the project's.
TEST(LaunchArgument, TheFirstArgumentThatIsNotASwitchIsTheProject) {
  EXPECT_EQ(launchArgument({"/bin/vantrel", "a.js", "b.js"}, {}), "a.js");
  EXPECT_EQ(launchArgument({"/bin/vantrel", "--flag", "https://example.com/app.js", "b.js"}, {}),
            "https://example.com/app.js");
  EXPECT_EQ(projectArgument({"/bin/vantrel", "--verify", "notes.txt", "app.js"}), "notes.txt");
  EXPECT_EQ(projectArgument({"/bin/vantrel", "-x.js", "--verify"}), std::nullopt);
  EXPECT_EQ(projectArgument({"/bin/vantrel"}), std::nullopt);
  // A project the launcher does not open is not passed over for a later argument.
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "notes.txt", "app.js"}, {}), "");
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "http://example.com/app.js", "next.js"}, {}), "");
}

TEST(LaunchArgument, SchemesAndHostsInAnyLetterCaseSwitchesNever) {
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "-x.js", "--verify", "--verify-launcher"}, {}), "");
  for (const char* url : {"HTTPS://example.com", "http://LOCALHOST:8000/app.js", "HTTP://127.0.0.1:8000/app.js",
                          "Http://[::1]:8000/app.js"}) {
    EXPECT_EQ(launchArgument({"/nowhere/vantrel", url}, {}), url);
  }
}

TEST(LaunchArgument, PlainHttpOnlyForLoopback) {
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "http://example.com/app.js"}, {}), "");
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "http://127.0.0.1:8080/app.js"}, {}), "http://127.0.0.1:8080/app.js");
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "http://user@127.0.0.1:8080/app.js"}, {}), "");
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "https://user:pw@example.com/app.js"}, {}), "");
  EXPECT_TRUE(vantrel::isLaunchableUrl("http://localhost:3000/"));
  EXPECT_TRUE(vantrel::isLaunchableUrl("http://[::1]:3000/x"));
  EXPECT_TRUE(vantrel::isLaunchableUrl("http://127.1.2.3"));
  EXPECT_FALSE(vantrel::isLaunchableUrl("http://127.0.0.1.evil.com/"));
  EXPECT_FALSE(vantrel::isLaunchableUrl("http://localhost.evil.com/"));
  EXPECT_FALSE(vantrel::isLaunchableUrl("http://evil.com@127.0.0.1/"));
  EXPECT_FALSE(vantrel::isLaunchableUrl("http://127.0.0.999/"));
  EXPECT_FALSE(vantrel::isLaunchableUrl("ftp://127.0.0.1/"));
  EXPECT_FALSE(vantrel::isLaunchableUrl("https://"));
  EXPECT_TRUE(vantrel::isLaunchableUrl("https://example.com/app.js"));
}

// Every project argument the launcher does not open is answered with the reason; those that
// name no readable file end the start.
TEST(ProjectRefusal, SaysWhyForEachKindOfArgument) {
  TempFolder folder;
  folder.write("app.js", "1");
  folder.write("notes.txt", "console.log('a valid script');");
  folder.write("page.html", "<html></html>");
  folder.write("README", "text");
  folder.write("folder.js/inside.js", "1");
  const std::string at = folder.path().string() + "/";
  const std::string rule = std::string(" (") + vantrel::kLaunchRule + ")";
  const std::string notScript = "not a .js script (the launcher opens script files ending \".js\" and project URLs)";
  struct Case {
    std::string argument;
    std::string reason;  // empty: opened
    bool endsStart;
  };
  const std::vector<Case> cases = {
      {at + "app.js", "", false},
      {"HTTP://127.0.0.1:8000/app.js", "", false},
      {"http://LOCALHOST:8000/app.js", "", false},
      {"https://example.com/app.js", "", false},
      {at + "missing.js", "no such file", true},
      {at + "missing.html", "no such file", true},
      {at + "missing", "no such file", true},
      {at + "app.js/x.js", "Not a directory", true},
      {folder.path().string(), "is a folder, not a script file", true},
      {at + "folder.js", "is a folder, not a script file", true},
      {"", "no file named", true},
      {at + "notes.txt", notScript, false},
      {at + "page.html", notScript, false},
      {at + "README", notScript, false},
      {"http://example.com/app.js", "plain http from another machine" + rule, false},
      {"http://user@127.0.0.1:8000/app.js", "a URL with a user name or password" + rule, false},
      {"ftp://127.0.0.1/app.js", "not an http or https URL" + rule, false},
  };
  for (const Case& c : cases) {
    const std::optional<ProjectRefusal> refusal = projectRefusal({"/nowhere/vantrel", "--verify", c.argument, "more"});
    if (c.reason.empty()) {
      EXPECT_EQ(refusal, std::nullopt) << c.argument << ": " << (refusal ? refusal->text() : "");
      continue;
    }
    ASSERT_TRUE(refusal.has_value()) << c.argument;
    EXPECT_EQ(refusal->argument, c.argument);
    EXPECT_EQ(refusal->reason, c.reason) << c.argument;
    EXPECT_EQ(refusal->endsStart, c.endsStart) << c.argument;
    EXPECT_EQ(refusal->text(), c.argument + ": " + c.reason);
  }
  // A URL is named without its password.
  const std::optional<ProjectRefusal> secret = projectRefusal({"/nowhere/vantrel", "https://user:pw@example.com/app.js"});
  ASSERT_TRUE(secret.has_value());
  EXPECT_EQ(secret->text(), "https://user@example.com/app.js: a URL with a user name or password" + rule);
  // No project named; and what follows the project is not looked at.
  EXPECT_EQ(projectRefusal({"/nowhere/vantrel", "--verify"}), std::nullopt);
  EXPECT_EQ(projectRefusal({"/nowhere/vantrel", at + "app.js", at + "missing.html", folder.path().string()}),
            std::nullopt);
}

TEST(LaunchArgument, AppBesideTheExecutableThenInTheResourceFolder) {
  TempFolder bin;
  TempFolder resources;
  const std::string executable = (bin.path() / "vantrel").string();
  EXPECT_EQ(launchArgument({executable}, resources.path()), "");
  resources.write("app.js", "1");
  EXPECT_EQ(launchArgument({executable}, resources.path()), "app.js");
  bin.write("app.js", "2");
  EXPECT_EQ(launchArgument({executable}, resources.path()), (bin.path() / "app.js").string());
  EXPECT_EQ(launchArgument({}, {}), "");
}

// Self-test switches count only before the project: after it they are the project's own.
TEST(LaunchArgument, SwitchesCountOnlyBeforeTheProject) {
  struct Case {
    std::vector<std::string> arguments;
    bool verify;
    bool verifyLauncher;
  };
  const std::vector<Case> cases = {
      {{"/bin/vantrel", "--verify"}, true, false},
      {{"/bin/vantrel", "--verify-launcher", "--verify"}, true, true},
      {{"/bin/vantrel", "--verify", "app.js"}, true, false},
      {{"/bin/vantrel", "app.js", "--verify"}, false, false},
      {{"/bin/vantrel", "app.js", "--verify-launcher", "--verify"}, false, false},
      {{"/bin/vantrel", "--verifyx"}, false, false},
      {{"--verify"}, false, false},  // the executable itself is no switch
  };
  for (const Case& c : cases) {
    std::string line;
    for (const auto& argument : c.arguments) line += argument + " ";
    EXPECT_EQ(switchGiven(c.arguments, "--verify"), c.verify) << line;
    EXPECT_EQ(switchGiven(c.arguments, "--verify-launcher"), c.verifyLauncher) << line;
  }
}

TEST(ArgumentsJson, IsACompactArrayThatCannotBecomeCode) {
  const std::vector<std::string> arguments{"/bin/vantrel", "a\"); evil(); (\"", "line\nbreak", "\xe2\x80\xa8"};
  const std::string json = argumentsJson(arguments);
  EXPECT_EQ(json.find('\n'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(json).get<std::vector<std::string>>(), arguments);
  EXPECT_EQ(argumentsJson({"/bin/vantrel"}), "[\"/bin/vantrel\"]");
  EXPECT_EQ(argumentsJson({"bad \xff byte"}), "[]");
}

}  // namespace
