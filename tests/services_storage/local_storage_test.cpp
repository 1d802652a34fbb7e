/*
 * Exercises LocalStorage, a per-world key-value store that keeps each project's values in a JSON
 * file under a storage folder and writes changes after a delay. It also covers projectFileName,
 * which turns project ids into file names. A world selects a scope (local or a script's origin)
 * and a project, and changing the selection, flushing or destroying the store writes what is
 * pending first. A file that does not parse as a store is kept aside under a damaged- name.
 * Several tests run in child processes to see what is on disk after an exit, a kill or a file-size
 * limit.
 */
#include "services/storage/local_storage.h"
#include "services/storage/project_file_name.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <thread>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

// Worlds as the store knows them: any distinct addresses.
const int worlds[3] = {};
// Only the addresses matter to the store. The zero-filled array gives three distinct ones, and the
// tests use the first.
const LocalStorage::World kWorld = &worlds[0];

class LocalStorageTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* made = g_dir_make_tmp("vantrel-storage-XXXXXX", nullptr);
    root = made;
    g_free(made);
    // The folder is not created here; the store creates it on its first write.
    folder = root / "Vantrel" / "storage";
  }
  void TearDown() override { fs::remove_all(root); }

  static std::string read(const fs::path& file) {
    std::ifstream in(file);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // parse throws on text that is not JSON, which fails the test.
  static nlohmann::json readJson(const fs::path& file) { return nlohmann::json::parse(read(file)); }
  static void writeRaw(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    std::ofstream(file) << text;
  }

  fs::path root;
  fs::path folder;
};

TEST_F(LocalStorageTest, AFreshStoreReadsNothingAndWritesNothing) {
  LocalStorage storage(folder);
  EXPECT_EQ(storage.get(kWorld, "anything"), std::nullopt);
  storage.flush();
  // A flush with nothing changed creates neither the folder nor a file.
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_EQ(storage.writeCount(), 0);
}

TEST_F(LocalStorageTest, ABurstOfChangesIsWrittenOnceAfterTheDelay) {
  LocalStorage storage(folder, 100ms);
  for (int i = 0; i < 10; ++i) storage.set(kWorld, "key" + std::to_string(i), "value" + std::to_string(i));
  const fs::path file = folder / "project_default.json";
  EXPECT_FALSE(fs::exists(file));  // not yet: the write waits for the burst to end
  // Polls for up to about one second, in 5ms steps, until the first write happens.
  for (int i = 0; i < 200 && storage.writeCount() == 0; ++i) std::this_thread::sleep_for(5ms);
  // Ten sets within one delay produce a single write.
  ASSERT_EQ(storage.writeCount(), 1);
  const nlohmann::json saved = readJson(file);
  EXPECT_EQ(saved.size(), 10u);
  EXPECT_EQ(saved["key7"], "value7");
  struct stat info {};
  ASSERT_EQ(::stat(file.c_str(), &info), 0);
  // The saved file is readable and writable by its owner only.
  EXPECT_EQ(info.st_mode & 0777, 0600u);
}

TEST_F(LocalStorageTest, ValuesRoundTripThroughTheFile) {
  {
    LocalStorage storage(folder);
    storage.set(kWorld, "greeting", "héllo \"quoted\"\nline");
    storage.set(kWorld, "gone", "x");
    storage.remove(kWorld, "gone");
    // Removing a key that was never set is harmless.
    storage.remove(kWorld, "never there");
    EXPECT_EQ(storage.get(kWorld, "greeting"), "héllo \"quoted\"\nline");
    EXPECT_EQ(storage.get(kWorld, "gone"), std::nullopt);
  }  // destruction flushes
  LocalStorage reopened(folder);
  EXPECT_EQ(reopened.get(kWorld, "greeting"), "héllo \"quoted\"\nline");
  EXPECT_EQ(reopened.get(kWorld, "gone"), std::nullopt);
}

TEST_F(LocalStorageTest, SwitchingProjectFlushesThePendingChange) {
  LocalStorage storage(folder, 10s);  // the delay alone would never write within the test
  storage.set(kWorld, "level", "3");
  // Switching projects writes the pending change to project_default.json before serving "other",
  // even though the 10s delay has not passed.
  storage.setProject(kWorld, "other");
  EXPECT_EQ(readJson(folder / "project_default.json")["level"], "3");
  EXPECT_EQ(storage.get(kWorld, "level"), std::nullopt);  // the other project's own (empty) file
  storage.set(kWorld, "level", "9");
  // Switching back writes other's pending value and serves default's values again.
  storage.setProject(kWorld, "default");
  EXPECT_EQ(storage.get(kWorld, "level"), "3");
  EXPECT_EQ(readJson(folder / "project_other.json")["level"], "9");
}

TEST_F(LocalStorageTest, StoresOfAnOriginAreItsOwn) {
  LocalStorage storage(folder, 10s);
  storage.set(kWorld, "note", "local");
  storage.setProject(kWorld, "todo");
  storage.set(kWorld, "item", "milk");

  // The scope comes from a script URL. Its file name keeps the scheme, host and port, as fileFor
  // below shows.
  const StorageScope remote = StorageScope::ofProject("http://127.0.0.1:8080/reader.js");
  const LocalStorage::Selection local{StorageScope::local(), "todo"};
  EXPECT_EQ(storage.selection(kWorld), local);
  // Selecting the origin's store writes the local store's pending change first.
  storage.select(kWorld, {remote, "default"});
  // What the local store had pending is on disk before the origin's store is served.
  EXPECT_EQ(readJson(folder / "project_todo.json")["item"], "milk");
  EXPECT_EQ(storage.get(kWorld, "note"), std::nullopt);
  storage.setProject(kWorld, "todo");  // naming the local store gives the origin's own
  EXPECT_EQ(storage.get(kWorld, "item"), std::nullopt);
  storage.set(kWorld, "item", "remote");
  // The origin file is origin_ plus scheme_host_port_, the project id and .json.
  EXPECT_EQ(storage.fileFor({remote, "todo"}), folder / "origin_http_127.0.0.1_8080_todo.json");

  EXPECT_EQ(storage.selection(kWorld), (LocalStorage::Selection{remote, "todo"}));
  storage.select(kWorld, local);
  EXPECT_EQ(readJson(folder / "origin_http_127.0.0.1_8080_todo.json")["item"], "remote");
  EXPECT_EQ(storage.get(kWorld, "item"), "milk");
  storage.setProject(kWorld, "default");
  EXPECT_EQ(storage.get(kWorld, "note"), "local");

  // Port 8081 differs from 8080, so this is a separate origin with an empty store.
  storage.select(kWorld, {StorageScope::ofProject("http://127.0.0.1:8081/reader.js"), "todo"});
  EXPECT_EQ(storage.get(kWorld, "item"), std::nullopt);  // another port, another origin
  storage.select(kWorld, {remote, "todo"});
  EXPECT_EQ(storage.get(kWorld, "item"), "remote");
}

TEST_F(LocalStorageTest, SelectingTheSameStoreWritesWhatIsPendingAndKeepsItsValues) {
  LocalStorage storage(folder, 10s);
  storage.set(kWorld, "a", "1");
  storage.select(kWorld, {StorageScope::local(), "default"});
  EXPECT_EQ(storage.selection(kWorld), (LocalStorage::Selection{StorageScope::local(), "default"}));
  // select writes the pending change even when it names the store already selected, so the count
  // is one.
  EXPECT_EQ(storage.writeCount(), 1);
  EXPECT_EQ(readJson(folder / "project_default.json")["a"], "1");
  EXPECT_EQ(storage.get(kWorld, "a"), "1");
}

TEST_F(LocalStorageTest, SelectingTheCurrentProjectKeepsEverything) {
  LocalStorage storage(folder, 10s);
  storage.set(kWorld, "a", "1");
  // Unlike select, setProject with the current project writes nothing and keeps the values in
  // memory.
  storage.setProject(kWorld, "default");
  EXPECT_EQ(storage.get(kWorld, "a"), "1");
  EXPECT_EQ(storage.writeCount(), 0);  // the pending save is still pending
}

TEST_F(LocalStorageTest, ADamagedFileIsKeptAsideNotOverwritten) {
  // Texts that fail as a store: a non-string value, text that is not JSON, an array, and an empty
  // file.
  const char* damaged[] = {R"({"a": "1", "b": 2})", "not json at all", "[\"a\"]", ""};
  for (const char* text : damaged) {
    // Each case starts from an empty root, so only its own damaged copy is counted.
    fs::remove_all(root);
    writeRaw(folder / "project_default.json", text);
    LocalStorage storage(folder);
    CaptureStdout();
    EXPECT_EQ(storage.get(kWorld, "a"), std::nullopt) << text;
    const std::string printed = GetCapturedStdout();
    // After the damaged read, a new value is saved as a fresh file rather than merged into the
    // damaged one.
    storage.set(kWorld, "fresh", "yes");
    storage.flush();
    EXPECT_EQ(readJson(folder / "project_default.json"), nlohmann::json({{"fresh", "yes"}})) << text;
    int keptAside = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      // Kept-aside copies are named after the project file with a damaged- suffix, and they keep
      // the original text.
      if (entry.path().filename().string().starts_with("project_default.json.damaged-")) {
        ++keptAside;
        EXPECT_EQ(read(entry.path()), text);
      }
    }
    EXPECT_EQ(keptAside, 1) << text;
    EXPECT_NE(printed.find("kept as project_default.json.damaged-"), std::string::npos) << printed;
  }
}

TEST_F(LocalStorageTest, ProjectIdsNeverLeaveTheStorageFolder) {
  const struct {
    const char* id;
    const char* name;
  } cases[] = {
      {"default", "project_default.json"},
      {"game-1.2_b", "project_game-1.2_b.json"},
      {"../../escape", "project_..%2F..%2Fescape.json"},
      {"/etc/passwd", "project_%2Fetc%2Fpasswd.json"},
      {"a b\nc", "project_a%20b%0Ac.json"},
      {"", "project_.json"},
  };
  // As the cases show, letters, digits, '-', '.' and '_' stay, while slashes, spaces and newlines
  // are percent-encoded. For example, "../../escape" becomes "..%2F..%2Fescape", so the dots can
  // no longer form a path step.
  for (const auto& c : cases) EXPECT_EQ(projectFileName(c.id), c.name) << c.id;

  const std::string longId(1000, 'x');
  const std::string longName = projectFileName(longId);
  // A 1000-character id is shortened to at most 255 characters, yet it still differs from an id
  // that differs only past that length.
  EXPECT_LE(longName.size(), 255u);
  EXPECT_NE(longName, projectFileName(longId + "y"));

  LocalStorage storage(folder);
  // The escaping id still writes inside the storage folder, and nothing appears in the folders
  // above it.
  storage.setProject(kWorld, "../../escape");
  storage.set(kWorld, "k", "v");
  storage.flush();
  ASSERT_TRUE(fs::exists(folder / "project_..%2F..%2Fescape.json"));
  EXPECT_FALSE(fs::exists(root / "escape"));
  EXPECT_FALSE(fs::exists(folder.parent_path().parent_path() / "project_..json"));
}

[[noreturn]] void saveWithTinyFileLimit(const fs::path& folder) {
  // SIGXFSZ is ignored, so exceeding the size limit makes the write fail instead of killing the
  // child. The 64-byte limit cannot hold the 4096-byte value.
  signal(SIGXFSZ, SIG_IGN);
  const rlimit small{64, 64};
  setrlimit(RLIMIT_FSIZE, &small);
  LocalStorage storage(folder);
  storage.set(kWorld, "k", std::string(4096, 'x'));
  CaptureStdout();
  storage.flush();
  const std::string printed = GetCapturedStdout();
  // _Exit skips destructors and exit handlers, so no second save runs. The exit code is 0 only
  // when the save error line was printed.
  std::_Exit(printed.starts_with("LocalStorage save error for project default: ") ? 0 : 1);
}

TEST_F(LocalStorageTest, ASaveErrorIsReportedAndTheOldFileStays) {
  {
    LocalStorage storage(folder);
    storage.set(kWorld, "k", "first");
  }
  // In a child limited to small files, the next save cannot be written.
  EXPECT_EXIT(saveWithTinyFileLimit(folder), ::testing::ExitedWithCode(0), "");
  // The failed save leaves the earlier file whole, with its old value.
  EXPECT_EQ(readJson(folder / "project_default.json")["k"], "first");
  for (const auto& entry : fs::directory_iterator(folder)) {
    EXPECT_EQ(entry.path().filename(), "project_default.json");  // no temporary file left behind
  }
}

TEST(LocalStorageExit, TheProcessFlushesPendingChangesAtExit) {
  gchar* made = g_dir_make_tmp("vantrel-storage-exit-XXXXXX", nullptr);
  const fs::path folder = fs::path(made) / "storage";
  g_free(made);
  // The store is never destroyed and its delay is an hour, so only a flush at exit can write the
  // value. std::exit runs the handlers that a flush at exit would rely on.
  EXPECT_EXIT(
      {
        auto* storage = new LocalStorage(folder, std::chrono::hours(1));  // never destroyed
        storage->set(kWorld, "saved", "at exit");
        std::exit(3);
      },
      ::testing::ExitedWithCode(3), "");
  std::ifstream in(folder / "project_default.json");
  std::ostringstream text;
  text << in.rdbuf();
  // The parent reads the file the child left behind.
  EXPECT_EQ(nlohmann::json::parse(text.str())["saved"], "at exit");
  fs::remove_all(folder.parent_path());
}

// A game that saves its state every frame is still written while it runs: killed without any
// chance to flush, it leaves a file with a value from its last fraction of a second.
TEST(LocalStorageKill, SteadyWritesAreSavedWhileTheyGoOn) {
  gchar* made = g_dir_make_tmp("vantrel-storage-kill-XXXXXX", nullptr);
  const fs::path folder = fs::path(made) / "storage";
  g_free(made);
  // The child sets a value every 20ms for two seconds with the default delay, then kills itself.
  EXPECT_EXIT(
      {
        auto* storage = new LocalStorage(folder);  // the default delay; never destroyed
        const auto start = std::chrono::steady_clock::now();
        for (;;) {
          const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(
              std::chrono::steady_clock::now() - start);
          storage->set(kWorld, "elapsedMs", std::to_string(elapsed.count()));
          // SIGKILL cannot be caught, so no flush runs; only saves made during the loop remain on
          // disk.
          if (elapsed >= 2s) std::raise(SIGKILL);
          std::this_thread::sleep_for(20ms);
        }
      },
      ::testing::KilledBySignal(SIGKILL), "");
  const fs::path file = folder / "project_default.json";
  ASSERT_TRUE(fs::exists(file)) << "nothing was saved in two seconds of writes";
  std::ifstream in(file);
  std::ostringstream text;
  text << in.rdbuf();
  // The saved value is the child's elapsed time in milliseconds, between 0 and about 2000. A value
  // of at least 1400 shows that saves kept happening during the writes.
  const int savedMs = std::stoi(nlohmann::json::parse(text.str())["elapsedMs"].get<std::string>());
  // Saved at most about 0.2 s after the first unsaved change, with the latest snapshot; the
  // margin is for a loaded machine.
  EXPECT_GE(savedMs, 1400);
  fs::remove_all(folder.parent_path());
}

TEST(LocalStorageFolder, LivesUnderTheUserDataFolder) {
  setenv("XDG_DATA_HOME", "/tmp/vantrel-xdg-check", 1);
  // defaultFolder follows XDG_DATA_HOME and appends Vantrel/storage.
  EXPECT_EQ(LocalStorage::defaultFolder(), fs::path("/tmp/vantrel-xdg-check/Vantrel/storage"));
}

}  // namespace
}  // namespace vantrel
