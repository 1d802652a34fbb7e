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

}  // namespace
}  // namespace vantrel
