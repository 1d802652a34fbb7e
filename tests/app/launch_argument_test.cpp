// Which project the launcher is asked to open, and how the argument list reaches the script.

#include "launch_argument.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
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

TEST(LaunchArgument, FirstQualifyingArgumentWins) {
  EXPECT_EQ(launchArgument({"/bin/vantrel", "a.js", "b.js"}, {}), "a.js");
  EXPECT_EQ(launchArgument({"/bin/vantrel", "--flag", "https://example.com/app.js", "b.js"}, {}),
            "https://example.com/app.js");
}

TEST(LaunchArgument, HyphenScriptsCapitalSchemesAndSwitchesNeverQualify) {
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "-x.js", "HTTPS://example.com", "--verify", "--verify-launcher"}, {}), "");
}

TEST(LaunchArgument, PlainHttpOnlyForLoopback) {
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "http://example.com/app.js"}, {}), "");
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "http://example.com/app.js", "next.js"}, {}), "next.js");
  EXPECT_EQ(launchArgument({"/nowhere/vantrel", "http://127.0.0.1:8080/app.js"}, {}), "http://127.0.0.1:8080/app.js");
  EXPECT_TRUE(isLaunchableUrl("http://localhost:3000/"));
  EXPECT_TRUE(isLaunchableUrl("http://[::1]:3000/x"));
  EXPECT_TRUE(isLaunchableUrl("http://127.1.2.3"));
  EXPECT_FALSE(isLaunchableUrl("http://127.0.0.1.evil.com/"));
  EXPECT_FALSE(isLaunchableUrl("http://localhost.evil.com/"));
  EXPECT_FALSE(isLaunchableUrl("http://evil.com@127.0.0.1/"));
  EXPECT_FALSE(isLaunchableUrl("http://127.0.0.999/"));
  EXPECT_FALSE(isLaunchableUrl("ftp://127.0.0.1/"));
  EXPECT_FALSE(isLaunchableUrl("https://"));
  EXPECT_TRUE(isLaunchableUrl("https://example.com/app.js"));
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

TEST(ArgumentsJson, IsACompactArrayThatCannotBecomeCode) {
  const std::vector<std::string> arguments{"/bin/vantrel", "a\"); evil(); (\"", "line\nbreak", "\xe2\x80\xa8"};
  const std::string json = argumentsJson(arguments);
  EXPECT_EQ(json.find('\n'), std::string::npos);
  EXPECT_EQ(nlohmann::json::parse(json).get<std::vector<std::string>>(), arguments);
  EXPECT_EQ(argumentsJson({"/bin/vantrel"}), "[\"/bin/vantrel\"]");
  EXPECT_EQ(argumentsJson({"bad \xff byte"}), "[]");
}

}  // namespace
