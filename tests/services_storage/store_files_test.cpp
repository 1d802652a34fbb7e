// Stored data is never lost without a word: damaged files are renamed aside under names that fit,
// or else left alone; temporary files of interrupted saves go when the folder is opened again.

#include "services/storage/atomic_file.h"
#include "services/storage/local_storage.h"

#include <glib.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <linux/filter.h>
#include <linux/seccomp.h>
#include <sstream>
#include <sys/file.h>
#include <sys/prctl.h>
#include <sys/syscall.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace vantrel {
namespace {

namespace fs = std::filesystem;
using ::testing::internal::CaptureStdout;
using ::testing::internal::GetCapturedStdout;

const int world = 0;
const LocalStorage::World kWorld = &world;

class StoreFilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    gchar* made = g_dir_make_tmp("vantrel-store-files-XXXXXX", nullptr);
    root = made;
    g_free(made);
    folder = root / "storage";
    fs::create_directories(folder);
  }
  void TearDown() override { fs::remove_all(root); }

  static std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
  }
  static void write(const fs::path& file, const std::string& text) { std::ofstream(file, std::ios::binary) << text; }

  // The folder's entries other than `except`.
  std::vector<std::string> othersThan(const std::string& except) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename() != except) names.push_back(entry.path().filename().string());
    }
    return names;
  }

  fs::path root;
  fs::path folder;
};

TEST_F(StoreFilesTest, ADamagedFileWithALongNameIsKeptAsideUnderANameThatFits) {
  const StorageScope remote = StorageScope::ofProject("http://127.0.0.1:8080/app.js");
  const LocalStorage::Selection cases[] = {
      {StorageScope::local(), std::string(200, 'n')},
      {StorageScope::local(), std::string(1000, 'n')},
      {remote, std::string(200, 'n')},
      {StorageScope::local(), std::string(150, 'n')},  // not cut: still fits with the suffix
  };
  for (const LocalStorage::Selection& selection : cases) {
    fs::remove_all(folder);
    fs::create_directories(folder);
    LocalStorage storage(folder);
    const fs::path file = storage.fileFor(selection);
    const std::string name = file.filename().string();
    write(file, "{\"damaged");
    storage.select(kWorld, selection);
    CaptureStdout();
    EXPECT_EQ(storage.get(kWorld, "a"), std::nullopt);
    const std::string printed = GetCapturedStdout();
    storage.set(kWorld, "fresh", "yes");
    storage.flush();

    EXPECT_EQ(read(file), "{\n  \"fresh\": \"yes\"\n}") << name;
    const std::vector<std::string> aside = othersThan(name);
    ASSERT_EQ(aside.size(), 1u) << name << "\n" << printed;
    EXPECT_LE(aside[0].size(), 255u);
    EXPECT_EQ(read(folder / aside[0]), "{\"damaged");
    // The part before ".json" cut as far as needed, and no further.
    const size_t suffix = aside[0].find(".json.damaged-");
    ASSERT_NE(suffix, std::string::npos) << aside[0];
    const size_t stem = name.size() - 5;
    EXPECT_EQ(aside[0].substr(0, suffix), name.substr(0, suffix));
    EXPECT_EQ(suffix, std::min(stem, 255 - (aside[0].size() - suffix)));
    EXPECT_NE(printed.find(" kept as " + aside[0]), std::string::npos) << printed;
  }
}

TEST_F(StoreFilesTest, AFileDamagedAgainIsKeptAsideBesideTheFirst) {
  LocalStorage storage(folder);
  const LocalStorage::Selection selection{StorageScope::local(), std::string(200, 'n')};
  const fs::path file = storage.fileFor(selection);
  CaptureStdout();
  for (const char* text : {"first damage", "second damage", "third damage"}) {
    write(file, text);
    storage.select(kWorld, selection);
    EXPECT_EQ(storage.get(kWorld, "a"), std::nullopt);
    storage.setProject(kWorld, "elsewhere");  // the next selection reads the file again
  }
  const std::string printed = GetCapturedStdout();
  std::vector<std::string> kept;
  for (const std::string& name : othersThan("")) kept.push_back(read(folder / name));
  std::sort(kept.begin(), kept.end());
  EXPECT_EQ(kept, (std::vector<std::string>{"first damage", "second damage", "third damage"})) << printed;
}

// Makes one system call fail in this process with `error`, as on a file system that refuses it.
void refuseSystemCall(int call, int error) {
  sock_filter filter[] = {
      BPF_STMT(BPF_LD | BPF_W | BPF_ABS, offsetof(seccomp_data, nr)),
      BPF_JUMP(BPF_JMP | BPF_JEQ | BPF_K, static_cast<unsigned>(call), 0, 1),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ERRNO | static_cast<unsigned>(error)),
      BPF_STMT(BPF_RET | BPF_K, SECCOMP_RET_ALLOW),
  };
  sock_fprog program{static_cast<unsigned short>(sizeof(filter) / sizeof(filter[0])), filter};
  if (prctl(PR_SET_NO_NEW_PRIVS, 1, 0, 0, 0) != 0 || prctl(PR_SET_SECCOMP, SECCOMP_MODE_FILTER, &program) != 0) {
    std::_Exit(2);
  }
}

// Renaming a file aside fails; plain renames, which saves use, still work.
void refuseRenamingAside() { refuseSystemCall(__NR_renameat2, EACCES); }

[[noreturn]] void useADamagedFileThatCannotBeKeptAside(const fs::path& folder) {
  refuseRenamingAside();
  CaptureStdout();
  {
    LocalStorage storage(folder);
    const bool readNothing = !storage.get(kWorld, "a").has_value();
    storage.set(kWorld, "fresh", "yes");
    storage.flush();
    const bool keptInMemory = storage.get(kWorld, "fresh") == "yes";
    storage.setProject(kWorld, "other");  // another store of the run is saved as always
    storage.set(kWorld, "b", "2");
    storage.setProject(kWorld, "default");
    storage.set(kWorld, "again", "no");
    if (!readNothing || !keptInMemory) std::_Exit(3);
  }
  const std::string printed = GetCapturedStdout();
  const std::string line =
      "LocalStorage: unreadable file for project default could not be kept aside (Permission denied); it is not "
      "saved over while this process runs\n";
  std::_Exit(printed == line + line ? 0 : 4);  // once for each time the store was read
}

TEST_F(StoreFilesTest, ADamagedFileThatCannotBeKeptAsideIsNotSavedOverInThatRun) {
  const fs::path file = folder / "project_default.json";
  write(file, "[\"precious\"");
  EXPECT_EXIT(useADamagedFileThatCannotBeKeptAside(folder), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(read(file), "[\"precious\"");
  EXPECT_EQ(othersThan("project_default.json"), std::vector<std::string>{"project_other.json"});

  // The next run keeps it aside and saves.
  LocalStorage storage(folder);
  storage.set(kWorld, "fresh", "yes");
  storage.flush();
  EXPECT_EQ(read(file), "{\n  \"fresh\": \"yes\"\n}");
  int kept = 0;
  for (const std::string& name : othersThan("project_default.json")) {
    if (name.starts_with("project_default.json.damaged-")) kept += read(folder / name) == "[\"precious\"";
  }
  EXPECT_EQ(kept, 1);
}

// Every lock on a file fails, as on a file system without locks.
void refuseLocks() { refuseSystemCall(__NR_flock, ENOLCK); }

[[noreturn]] void saveWithoutLocks(const fs::path& folder) {
  refuseLocks();
  const std::optional<std::string> failure = writeFileAtomically(folder / "project_default.json", "{}");
  if (!failure || failure->find("No locks available") == std::string::npos) std::_Exit(3);
  std::_Exit(0);
}

// A save whose temporary file cannot be locked fails, and its temporary file goes with it.
TEST_F(StoreFilesTest, ATemporaryFileThatCannotBeLockedIsRemoved) {
  write(folder / "project_default.json", "{\"a\": \"1\"}");
  EXPECT_EXIT(saveWithoutLocks(folder), ::testing::ExitedWithCode(0), "");
  EXPECT_EQ(othersThan("project_default.json"), std::vector<std::string>{});
  EXPECT_EQ(read(folder / "project_default.json"), "{\"a\": \"1\"}");
}

TEST_F(StoreFilesTest, TemporaryFilesOfInterruptedSavesGoWhenTheFolderIsOpened) {
  write(folder / "project_default.json", "{\"a\": \"1\"}");
  write(folder / ".project_default.json.Ab12Cd", "{\"a\": \"half");
  write(folder / ".origin_http_127.0.0.1_80_x.json.zzzzzz", "");
  // Not this folder's temporary files: left as they are.
  write(folder / ".project_default.json.short", "x");
  write(folder / "project_default.json.damaged-1", "x");
  write(folder / ".hidden", "x");
  fs::create_directory(folder / ".project_dir.json.Ab12Cd");
  fs::create_symlink(root / "elsewhere", folder / ".project_link.json.Ab12Cd");
  write(root / "elsewhere", "outside");
  // One that a save in another process is writing right now.
  write(folder / ".project_busy.json.Ab12Cd", "{");
  const int busy = ::open((folder / ".project_busy.json.Ab12Cd").c_str(), O_RDONLY | O_CLOEXEC);
  ASSERT_GE(busy, 0);
  ASSERT_EQ(::flock(busy, LOCK_EX), 0);

  CaptureStdout();
  { LocalStorage storage(folder); }
  EXPECT_EQ(GetCapturedStdout(), "LocalStorage: removed 2 temporary files of interrupted saves\n");
  std::vector<std::string> left = othersThan("");
  std::sort(left.begin(), left.end());
  EXPECT_EQ(left, (std::vector<std::string>{".hidden", ".project_busy.json.Ab12Cd", ".project_default.json.short",
                                            ".project_dir.json.Ab12Cd", ".project_link.json.Ab12Cd",
                                            "project_default.json", "project_default.json.damaged-1"}));
  EXPECT_EQ(read(root / "elsewhere"), "outside");
  ::close(busy);
  EXPECT_EQ(removeLeftoverTemporaryFiles(folder), 1);  // no longer written
}

TEST_F(StoreFilesTest, ASaveStillLandsWhenACleanerRunsBesideIt) {
  // Another process opening the folder while this one saves never takes a file being written.
  std::atomic<bool> stop = false;
  std::thread cleaner([&] {
    while (!stop) removeLeftoverTemporaryFiles(folder);
  });
  for (int i = 0; i < 200; ++i) {
    const std::string text = "{\"i\": \"" + std::to_string(i) + "\"}";
    ASSERT_EQ(writeFileAtomically(folder / "project_default.json", text), std::nullopt) << i;
    ASSERT_EQ(read(folder / "project_default.json"), text);
  }
  stop = true;
  cleaner.join();
}

}  // namespace
}  // namespace vantrel
