/*
 * Checks how VantrelResources finds named files. Registered folders are searched in registration
 * order and the first hit wins, and a name is refused when it is not a plain file directly inside
 * a folder. The application folder can be named through an environment variable, and a runtime
 * resource that cannot be found ends the process. Each fixture test works in a fresh temporary
 * root with two folders and clears the process-wide registrations before and after.
 */
#include "services/resources/vantrel_resources.h"

#include "test_resources.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

class VantrelResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* made = g_dir_make_tmp("vantrel-resources-XXXXXX", nullptr);
    root = made;
    g_free(made);
    first = root / "first";
    second = root / "second";
    fs::create_directories(first);
    fs::create_directories(second);
    // Registrations are process-wide, so they are cleared here and again in TearDown to keep tests
    // apart.
    VantrelResources::resetRegistrations();
  }
  void TearDown() override {
    VantrelResources::resetRegistrations();
    fs::remove_all(root);
  }
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file) << text; }
  static std::string text(const std::optional<std::vector<uint8_t>>& bytes) {
    return bytes ? std::string(bytes->begin(), bytes->end()) : "<none>";
  }

  fs::path root, first, second;
};

TEST_F(VantrelResourcesTest, RegisteredFoldersAreAskedInOrder) {
  write(first / "logo.png", "first copy");
  write(second / "logo.png", "second copy");
  write(second / "only-second.txt", "found later");
  VantrelResources::registerFolder(first);
  VantrelResources::registerFolder(second);
  EXPECT_EQ(text(VantrelResources::localAsset("logo.png")), "first copy");
  EXPECT_EQ(text(VantrelResources::localAsset("only-second.txt")), "found later");
  // find takes name and extension separately and returns the path from the first folder that has
  // the file.
  EXPECT_EQ(VantrelResources::find("logo", "png"), first / "logo.png");
  EXPECT_EQ(text(VantrelResources::localAsset("missing.png")), "<none>");
}

TEST_F(VantrelResourcesTest, NamesWithoutAnExtensionAndFoldersRegisteredTwice) {
  write(first / "LICENSE", "plain");
  VantrelResources::registerFolder(first);
  // Registering the same folder twice still finds the file once.
  VantrelResources::registerFolder(first);
  EXPECT_EQ(text(VantrelResources::localAsset("LICENSE")), "plain");
  // An empty extension names the file without a dot.
  EXPECT_EQ(VantrelResources::find("LICENSE", ""), first / "LICENSE");
}

TEST_F(VantrelResourcesTest, NamesCannotReachOutsideTheirFolder) {
  write(root / "secret.txt", "outside");
  fs::create_directories(first / "sub");
  write(first / "sub" / "nested.txt", "nested");
  fs::create_symlink(root / "secret.txt", first / "link.txt");
  VantrelResources::registerFolder(first);
  // Parent steps, subfolder paths, absolute paths, dot names, the empty name, a symbolic link and
  // a folder all give no asset.
  for (const char* name : {"../secret.txt", "sub/nested.txt", "/etc/hostname", "..", ".", "", "link.txt", "sub"}) {
    EXPECT_EQ(text(VantrelResources::localAsset(name)), "<none>") << name;
  }
  EXPECT_EQ(VantrelResources::find("..", "txt"), std::nullopt);
}

TEST_F(VantrelResourcesTest, TheApplicationFolderCanBeNamedByTheEnvironment) {
  setenv("VANTREL_APP_RESOURCES", first.c_str(), 1);
  EXPECT_EQ(VantrelResources::applicationFolder(), first);
  write(first / "app.js", "// app");
  // The candidate list is computed once, from this environment.
  EXPECT_EQ(text(VantrelResources::localAsset("app.js")), "// app");
  unsetenv("VANTREL_APP_RESOURCES");
}

// What the tests draw with lives in their own folder, not in what the runtime ships.
TEST(RuntimeResourceFolder, HoldsNoTestFile) {
  // /proc/self/exe names the running test executable, and the shipped resources lie beside it.
  const fs::path shipped = fs::read_symlink("/proc/self/exe").parent_path() / "VantrelSDKResources";
  ASSERT_TRUE(fs::exists(shipped / "ibl.ktx")) << shipped;
  int testFiles = 0;
  // Every file in the test resource folder must be absent from the shipped folder. The count
  // proves the loop checked something.
  for (const auto& entry : fs::directory_iterator(testing::testResourceFolder())) {
    ++testFiles;
    EXPECT_FALSE(fs::exists(shipped / entry.path().filename())) << entry.path().filename();
  }
  EXPECT_GT(testFiles, 0) << "the test resource folder is filled by the build";
}

TEST_F(VantrelResourcesTest, AMissingRuntimeResourceIsFatal) {
  // A name the runtime does not ship ("uberarchive.bin" is installed beside every executable).
  EXPECT_EXIT(VantrelResources::url("no_such_archive", "bin"), ::testing::ExitedWithCode(EXIT_FAILURE),
              "Vantrel: resource no_such_archive.bin not found");
}

}  // namespace
}  // namespace vantrel
