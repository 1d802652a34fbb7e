// The local asset hook reads only inside the resource folder and the launched project's folder.

#include "local_asset.h"

#include "services/resources/vantrel_resources.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

class LocalAsset : public ::testing::Test {
 protected:
  void SetUp() override {
    std::string pattern = (fs::temp_directory_path() / "vantrel-assets-XXXXXX").string();
    root = mkdtemp(pattern.data());
    resources = root / "resources";
    project = root / "project";
    fs::create_directories(resources / "examples");
    fs::create_directories(project / "data");
    write(resources / "examples" / "one.txt", "resource");
    write(project / "data" / "two.txt", "project");
    write(project / "both.txt", "project copy");
    write(resources / "both.txt", "resource copy");
    write(root / "secret.txt", "secret");
    vantrel::VantrelResources::resetRegistrations();
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(root, error);
  }
  static void write(const fs::path& path, const std::string& text) { std::ofstream(path) << text; }
  std::string load(const std::string& name) {
    auto bytes = loadLocalAsset(name, resources, project);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
  }

  fs::path root, resources, project;
};

// The project's own file answers before an application resource of the same name.
TEST_F(LocalAsset, FindsInTheProjectThenResources) {
  EXPECT_EQ(load("examples/one.txt"), "resource");
  EXPECT_EQ(load("data/two.txt"), "project");
  EXPECT_EQ(load("both.txt"), "project copy");
  EXPECT_EQ(load("missing.txt"), "<none>");
}

TEST_F(LocalAsset, RefusesAbsolutePathsParentStepsAndLinksOut) {
  EXPECT_EQ(load((root / "secret.txt").string()), "<none>");
  EXPECT_EQ(load((project / "both.txt").string()), "<none>");
  EXPECT_EQ(load("../secret.txt"), "<none>");
  EXPECT_EQ(load("data/../../secret.txt"), "<none>");
  EXPECT_EQ(load(""), "<none>");
  EXPECT_EQ(load("data"), "<none>");  // a folder
  fs::create_symlink(root / "secret.txt", project / "link.txt");
  EXPECT_EQ(load("link.txt"), "<none>");
  fs::create_symlink(project / "both.txt", project / "inside.txt");
  EXPECT_EQ(load("inside.txt"), "project copy");
}

TEST_F(LocalAsset, ProjectFolderOfALaunchArgument) {
  EXPECT_EQ(projectFolderOf("", resources), fs::path());
  EXPECT_EQ(projectFolderOf("https://example.com/app.js", resources), fs::path());
  EXPECT_EQ(projectFolderOf((project / "app.js").string(), resources), project);
  EXPECT_EQ(projectFolderOf("app.js", resources), resources);
}

// The launched project's own file, asked for by its file name, is the one the launch argument
// names, whatever its name and wherever a symbolic link leads; other names are not its business.
TEST_F(LocalAsset, TheLaunchedProjectIsTheFileItsArgumentNames) {
  write(resources / "launcher.js", "the application's launcher");
  write(project / "launcher.js", "the user's launcher");
  fs::create_directories(root / "elsewhere");
  write(root / "elsewhere" / "real.js", "linked project");
  fs::create_symlink(root / "elsewhere" / "real.js", project / "linked.js");
  auto launched = [&](const std::string& name, const std::string& argument) {
    auto bytes = readLaunchedProject(name, argument, resources);
    return bytes ? std::string(bytes->begin(), bytes->end()) : std::string("<none>");
  };
  const std::string mine = (project / "launcher.js").string();
  EXPECT_EQ(launched("launcher.js", mine), "the user's launcher");
  EXPECT_EQ(launched("linked.js", (project / "linked.js").string()), "linked project");
  EXPECT_EQ(launched("other.js", mine), "<none>");
  EXPECT_EQ(launched("data/launcher.js", mine), "<none>");
  EXPECT_EQ(launched("launcher.js", "https://example.com/launcher.js"), "<none>");
  EXPECT_EQ(launched("", ""), "<none>");
  // A bare name the working folder does not hold is the resource folder's.
  EXPECT_EQ(launched("launcher.js", "launcher.js"), "the application's launcher");
  // The project's folder answers before the application's resources.
  EXPECT_EQ(load("launcher.js"), "the user's launcher");
}

// A project folder holding a file named like one of the runtime's registered resources (the
// self-test "bundle.js") gets its own file; another project gets the resource.
TEST_F(LocalAsset, AProjectFileAnswersBeforeARegisteredResourceOfTheSameName) {
  const fs::path registered = root / "registered";
  fs::create_directories(registered);
  write(registered / "bundle.js", "the self-test bundle");
  write(project / "bundle.js", "the project's bundle");
  vantrel::VantrelResources::registerFolder(registered);
  EXPECT_EQ(load("bundle.js"), "the project's bundle");
  const auto elsewhere = loadLocalAsset("bundle.js", resources, root / "no-such-project");
  EXPECT_EQ(elsewhere ? std::string(elsewhere->begin(), elsewhere->end()) : "<none>", "the self-test bundle");
  vantrel::VantrelResources::resetRegistrations();
}

}  // namespace
