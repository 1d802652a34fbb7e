// `_creatorUtils.shareMedia` through the desktop picker: the lasting share folder of the user's
// data and its files, their names, extensions, modes and bytes, the text written beside them and
// handed on, the host's hook and the window.

#include "picker_world.h"
#include "services/system/share_files.h"

#include <glib.h>

#include <sys/stat.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;

// The user's data folder of this test process: a private one, set before anything reads it.
const fs::path kDataHome = [] {
  // Runs during static initialisation, before main and before any test. That way XDG_DATA_HOME
  // points at this private folder before glib or the picker first reads the user data folder.
  // glib's g_get_user_data_dir caches its first answer, which is why the ordering matters.
  gchar* made = g_dir_make_tmp("vantrel-share-data-XXXXXX", nullptr);
  const fs::path folder = made != nullptr ? made : "";
  g_free(made);
  // TRUE overwrites any XDG_DATA_HOME inherited from the environment that started the tests.
  g_setenv("XDG_DATA_HOME", folder.c_str(), TRUE);
  return folder;
}();

// gtest calls a global environment's TearDown once, after all tests have run. The data folder and
// every share file in it therefore outlive each single test.
class RemoveDataHome : public ::testing::Environment {
 public:
  void TearDown() override {
    std::error_code ignored;
    fs::remove_all(kDataHome, ignored);
  }
};
// gtest takes ownership of the environment. Keeping the result in a namespace-scope constant makes
// the registration happen during static initialisation.
const auto* const kRemoveDataHome = ::testing::AddGlobalTestEnvironment(new RemoveDataHome);

// One call of the share hook: the written file's path and the text handed on with it, or nothing
// when no text goes along.
struct Shared {
  std::string path;
  std::optional<std::string> text;
};

class Share : public PickerWorld {
 protected:
  // Replaces the desktop handling with a recorder. Shares are appended in the order the hook runs,
  // and the tests index them in the order of their shareMedia calls.
  void hook() {
    engine->setShareHook([this](const std::string& path, const std::optional<std::string>& text) {
      shares.push_back({path, text});
    });
  }
  // Pumps the main loop until at least count shares have arrived, or five seconds pass. It returns
  // false on timeout, so callers ASSERT on it before indexing shares.
  bool waitForShares(size_t count) {
    return platform::pumpMainLoopUntil([&] { return shares.size() >= count; }, std::chrono::seconds(5));
  }
  // Reads in binary mode so that embedded NUL bytes and non-UTF-8 bytes compare exactly with the
  // stored input.
  static std::string contents(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // lstat describes a link itself, not its target. The mask keeps the permission and special bits
  // and drops the file-type bits; for example, a regular file with mode 0100600 gives 0600.
  static unsigned modeOf(const fs::path& path) {
    struct stat info {};
    lstat(path.c_str(), &info);
    return info.st_mode & 07777;
  }

  std::vector<Shared> shares;
};

TEST_F(Share, FilesGoToTheLastingShareFolderWithTheirSniffedExtension) {
  hook();
  // Each case pairs stored bytes with the extension the test expects from the file's content. The
  // explicit lengths keep embedded NUL bytes that a plain C string would cut off, such as the
  // 20-byte text whose NUL makes it .bin.
  const std::pair<std::string, const char*> cases[] = {
      {std::string("\x89PNG\r\n\x1a\n....", 12), ".png"},
      {std::string("\xFF\xD8\xFF\xE0 jfif", 9), ".jpg"},
      {"GIF89a...", ".gif"},
      {"GIF87a...", ".gif"},
      {"%PDF-1.7\n", ".pdf"},
      {std::string("\0\0\0\x18" "ftypmp42", 12), ".mp4"},
      {"plain words\nand a tab\t, ünïcode", ".txt"},
      {std::string("text with a \0 inside", 20), ".bin"},
      {"\xC3\x28 not UTF-8", ".bin"},
      {"", ".bin"},
  };
  for (size_t i = 0; i < std::size(cases); ++i) {
    // store returns an id for the bytes. The same caption goes with every share, so every file
    // should get a text file beside it.
    eval("_creatorUtils.shareMedia(" + std::to_string(store(cases[i].first)) + ", 'caption');");
  }
  ASSERT_TRUE(waitForShares(std::size(cases)));
  // Every share is expected in one folder, so the folder is taken from the first share and
  // compared against the rest.
  const fs::path shareFolder = fs::path(shares[0].path).parent_path();
  EXPECT_EQ(shareFolder, kDataHome / "Vantrel" / "shared");
  EXPECT_EQ(fs::path(g_get_user_data_dir()), kDataHome);
  EXPECT_EQ(modeOf(shareFolder), 0700u);
  EXPECT_EQ(shareFolder.string(), shareFolderPath());
  // share- followed by the version-4 UUID layout, with the extension captured as group 1. For
  // example, the PNG case must end in .png.
  const std::regex name("share-[0-9a-f]{8}-[0-9a-f]{4}-4[0-9a-f]{3}-[89ab][0-9a-f]{3}-[0-9a-f]{12}(\\.[a-z0-9]+)");
  std::set<std::string> paths;
  for (size_t i = 0; i < std::size(cases); ++i) {
    SCOPED_TRACE(cases[i].second);
    const fs::path path = shares[i].path;
    std::smatch match;
    const std::string file = path.filename().string();
    ASSERT_TRUE(std::regex_match(file, match, name)) << file;
    EXPECT_EQ(match[1], cases[i].second);
    EXPECT_EQ(path.parent_path(), shareFolder);
    EXPECT_EQ(modeOf(path), 0600u);
    // symlink_status does not follow links, so a link standing in for the shared file fails this
    // check.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
    EXPECT_EQ(contents(path), cases[i].first);
    EXPECT_EQ(shares[i].text, "caption");
    // The caption file takes the shared file's full name plus .txt, e.g. share-<uuid>.png.txt.
    const fs::path caption = path.string() + ".txt";
    EXPECT_EQ(modeOf(caption), 0600u);
    EXPECT_EQ(contents(caption), "caption");
    paths.insert(shares[i].path);
  }
  EXPECT_EQ(paths.size(), std::size(cases));  // two shares, two files
}

// Only a non-empty string other than the literal 'undefined' counts as text. The other three calls
// hand on nothing.
TEST_F(Share, TheTextGoesWithTheFileUnlessEmptyOrUndefined) {
  hook();
  const int64_t id = store("bytes");
  eval("_creatorUtils.shareMedia(" + std::to_string(id) + ", 'a name');"
       "_creatorUtils.shareMedia(" + std::to_string(id) + ", '');"
       "_creatorUtils.shareMedia(" + std::to_string(id) + ", 'undefined');"
       "_creatorUtils.shareMedia(" + std::to_string(id) + ");");
  ASSERT_TRUE(waitForShares(4));
  EXPECT_EQ(shares[0].text, "a name");
  EXPECT_EQ(shares[1].text, std::nullopt);
  EXPECT_EQ(shares[2].text, std::nullopt);
  EXPECT_EQ(shares[3].text, std::nullopt);
  EXPECT_EQ(contents(shares[0].path + ".txt"), "a name");
  // The empty, 'undefined' and missing-text cases write no caption file beside the shared file.
  for (size_t i = 1; i < 4; ++i) EXPECT_FALSE(fs::exists(shares[i].path + ".txt")) << i;
  EXPECT_TRUE(shown->empty());  // the hook replaces the desktop
}

TEST_F(Share, WithoutAHookTheWindowShowsTheFileAndWithoutAWindowNothingIs) {
  eval("_creatorUtils.shareMedia(" + std::to_string(store("no window")) + ", 'x');");
  // With neither a hook nor a picker window, the share must show nothing even after pending
  // main-loop work has run.
  pump();
  EXPECT_TRUE(shown->empty());

  // The picker's callback supplies the window handle string that the shown file is recorded
  // against.
  installPicker([] { return std::optional<std::string>("x11:1a2b"); });
  eval("_creatorUtils.shareMedia(" + std::to_string(store("in a window")) + ", 'x');");
  ASSERT_TRUE(platform::pumpMainLoopUntil([&] { return !shown->empty(); }, std::chrono::seconds(5)));
  ASSERT_EQ(shown->size(), 1u);
  EXPECT_EQ((*shown)[0].first, "x11:1a2b");
  EXPECT_EQ(contents((*shown)[0].second), "in a window");
  // Files shown in a window come from the same share folder as hooked shares.
  EXPECT_EQ(fs::path((*shown)[0].second).parent_path().string(), shareFolderPath());
}

TEST_F(Share, AStaleIdSaysSoAndSharesNothing) {
  hook();
  const int64_t id = store("gone");
  // Removing the buffer makes its id stale before the share. shareMedia then prints one line
  // naming the id and never reaches the hook.
  Buffers::remove(id);
  ::testing::internal::CaptureStdout();
  eval("_creatorUtils.shareMedia(" + std::to_string(id) + ", 'x');");
  pump();
  EXPECT_EQ(::testing::internal::GetCapturedStdout(), "[Buffers] shareMedia: stale id " + std::to_string(id) + "\n");
  EXPECT_TRUE(shares.empty());
}

TEST_F(Share, AFolderRemovedBetweenSharesIsMadeAgainAndALinkInItsPlaceIsRefused) {
  hook();
  eval("_creatorUtils.shareMedia(" + std::to_string(store("one")) + ", 'x');");
  ASSERT_TRUE(waitForShares(1));
  const fs::path shareFolder = fs::path(shares[0].path).parent_path();
  std::error_code ignored;
  // Removes the folder between two shares. The next share must create it again at the same path.
  fs::remove_all(shareFolder, ignored);
  eval("_creatorUtils.shareMedia(" + std::to_string(store("two")) + ", 'x');");
  ASSERT_TRUE(waitForShares(2));
  EXPECT_EQ(fs::path(shares[1].path).parent_path(), shareFolder);
  EXPECT_EQ(contents(shares[1].path), "two");

  // A symbolic link where the shareFolder was is never followed: nothing is written through it.
  fs::remove_all(shareFolder, ignored);
  // The link target lies inside the data folder, so the is_empty check below shows that nothing
  // was written through the link.
  const fs::path elsewhere = kDataHome / "elsewhere";
  fs::create_directories(elsewhere);
  fs::create_directory_symlink(elsewhere, shareFolder);
  ::testing::internal::CaptureStdout();
  eval("_creatorUtils.shareMedia(" + std::to_string(store("three")) + ", 'x');");
  pump();
  const std::string printed = ::testing::internal::GetCapturedStdout();
  // rfind starting at 0 only matches at the beginning, so this checks that the printed text starts
  // with the message, whatever follows it.
  EXPECT_EQ(printed.rfind("[FilePicker] cannot share: cannot open the folder " + shareFolder.string(), 0), 0u) << printed;
  EXPECT_EQ(shares.size(), 2u);
  EXPECT_TRUE(fs::is_empty(elsewhere));
  // fs::remove on the link deletes only the link. The elsewhere folder is left for the global
  // teardown.
  fs::remove(shareFolder, ignored);
}

}  // namespace
}  // namespace vantrel::testing
