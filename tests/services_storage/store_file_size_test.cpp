// A store file past the size a store is read at is set aside without a byte of it read, with a
// line, and the project starts empty; a file within it is read as before. The large file is
// sparse, so it costs neither disk nor time.

#include "services/storage/local_storage.h"

#include <glib.h>
#include <gtest/gtest.h>

#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <string>
#include <unistd.h>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

const int world = 0;
const LocalStorage::World kWorld = &world;

// The bytes this process has read through read() and its kind so far.
long long bytesReadByProcess() {
  std::ifstream io("/proc/self/io");
  std::string name;
  long long value = 0;
  while (io >> name >> value) {
    if (name == "rchar:") return value;
  }
  return -1;
}

TEST(StoreFileSize, AFilePastTheBoundIsKeptAsideUnread) {
  gchar* made = g_dir_make_tmp("vantrel-store-size-XXXXXX", nullptr);
  const fs::path folder = fs::path(made) / "storage";
  g_free(made);
  fs::create_directories(folder);
  {
    LocalStorage storage(folder, std::chrono::milliseconds(0));
    const fs::path file = storage.fileFor({});
    const int fd = ::open(file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::ftruncate(fd, static_cast<off_t>(LocalStorage::kMaxFileBytes + 1)), 0);
    ::close(fd);

    const long long before = bytesReadByProcess();
    ASSERT_GE(before, 0) << "no /proc/self/io";
    ::testing::internal::CaptureStdout();
    EXPECT_EQ(storage.get(kWorld, "key"), std::nullopt);
    const std::string out = ::testing::internal::GetCapturedStdout();
    const long long read = bytesReadByProcess() - before;
    // Nothing of it was read: far less than a block of it.
    EXPECT_LT(read, 64 * 1024) << "read " << read << " bytes";
    EXPECT_NE(out.find("LocalStorage: unreadable file for project default (it is larger than the 256 MiB a store "
                       "is read at) kept as project_default.json.damaged-"),
              std::string::npos)
        << out;

    // Kept aside whole; the project starts empty and saves a file of its own.
    EXPECT_FALSE(fs::exists(file));
    int aside = 0;
    for (const auto& entry : fs::directory_iterator(folder)) {
      if (entry.path().filename().string().find(".damaged-") == std::string::npos) continue;
      ++aside;
      EXPECT_EQ(fs::file_size(entry.path()), LocalStorage::kMaxFileBytes + 1);
    }
    EXPECT_EQ(aside, 1);
    storage.set(kWorld, "key", "value");
    storage.flush();
    std::ifstream saved(file);
    std::stringstream text;
    text << saved.rdbuf();
    EXPECT_NE(text.str().find("\"value\""), std::string::npos) << text.str();
  }
  fs::remove_all(folder.parent_path());
}

// A value that would make the store's file larger than it is read at is refused with a line, and
// the store keeps what it held: what is saved can always be read back.
TEST(StoreFileSize, AValueThatWouldPassTheBoundIsRefused) {
  gchar* made = g_dir_make_tmp("vantrel-store-size-XXXXXX", nullptr);
  const fs::path folder = fs::path(made) / "storage";
  g_free(made);
  fs::create_directories(folder);
  {
    LocalStorage storage(folder, std::chrono::milliseconds(0));
    storage.set(kWorld, "kept", "yes");
    // Half the bound of quotes: each is written escaped, in two bytes.
    const std::string quotes(LocalStorage::kMaxFileBytes / 2, '"');
    ::testing::internal::CaptureStdout();
    storage.set(kWorld, "big", quotes);
    const std::string out = ::testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "LocalStorage: localStorageSetValue refused: the file for project default would be larger than the "
                   "256 MiB a store is read at\n");
    EXPECT_FALSE(storage.get(kWorld, "big").has_value());
    EXPECT_EQ(storage.get(kWorld, "kept"), "yes");

    // Within the bound it is kept, saved and read back whole.
    const std::string large(LocalStorage::kMaxFileBytes / 4, 'x');
    storage.set(kWorld, "big", large);
    storage.flush();
    EXPECT_LE(fs::file_size(storage.fileFor({})), LocalStorage::kMaxFileBytes);
  }
  {
    LocalStorage again(folder, std::chrono::milliseconds(0));
    EXPECT_EQ(again.get(kWorld, "big").value_or("").size(), LocalStorage::kMaxFileBytes / 4);
  }
  fs::remove_all(folder.parent_path());
}

}  // namespace
}  // namespace vantrel
