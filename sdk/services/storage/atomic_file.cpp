#include "services/storage/atomic_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

constexpr size_t kRandomPartLength = 6;  // mkstemp's X's

std::string failure(std::string_view what, const std::filesystem::path& path, int error) {
  std::string text(what);
  text += ' ';
  text += path.native();
  text += ": ";
  text += std::strerror(error);
  return text;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// "." + a file name + "." + six letters or digits, as writeFileAtomically names its files.
bool isTemporaryName(std::string_view name) {
  if (name.size() < 3 + kRandomPartLength || name[0] != '.') return false;
  const size_t dot = name.size() - kRandomPartLength - 1;
  if (name[dot] != '.' || dot < 2) return false;
  for (char c : name.substr(dot + 1)) {
    if (!g_ascii_isalnum(c)) return false;
  }
  return true;
}

// A new temporary file beside `path`, locked for writing and still named as created: a cleaner in
// another process may have removed it between its creation and the lock, and then it is made again.
int createLockedTemporary(const std::filesystem::path& path, std::string& temporary, int& error) {
  for (int attempt = 0; attempt < 8; ++attempt) {
    temporary = path.parent_path().string();
    temporary += "/.";
    temporary += path.filename().native();
    temporary += '.';
    temporary.append(kRandomPartLength, 'X');
    const int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0600);
    if (fd < 0) {
      error = errno;
      return -1;
    }
    struct stat opened {};
    struct stat named {};
    const bool locked = ::flock(fd, LOCK_EX) == 0;
    error = errno;
    const bool stillNamed =
        ::fstat(fd, &opened) == 0 && ::lstat(temporary.c_str(), &named) == 0 && sameFile(opened, named);
    if (locked && stillNamed) return fd;
    if (locked) error = errno;
    // Not locked (a file system without locks): a file no cleaner would ever take, so it goes
    // now. A name that no longer leads to it is another's, and stays.
    if (stillNamed) g_unlink(temporary.c_str());
    ::close(fd);
  }
  if (error == 0) error = EAGAIN;
  return -1;
}

}  // namespace

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path folder = path.parent_path();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return failure("cannot create folder", folder, errno);
  }
  std::string temporary;
  int createError = 0;
  const int fd = createLockedTemporary(path, temporary, createError);
  if (fd < 0) return failure("cannot create a temporary file in", folder, createError);

  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = errno;
      g_unlink(temporary.c_str());
      ::close(fd);
      return failure("cannot write", path, error);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  if (::fsync(fd) != 0) {
    const int error = errno;
    g_unlink(temporary.c_str());
    ::close(fd);
    return failure("cannot write", path, error);
  }
  // Renamed while still locked, so no cleaner can take it between the two.
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    g_unlink(temporary.c_str());
    ::close(fd);
    return failure("cannot replace", path, error);
  }
  ::close(fd);  // the bytes are synced and in place; only the lock goes
  return std::nullopt;
}

int removeLeftoverTemporaryFiles(const std::filesystem::path& folder) {
  const int folderFd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (folderFd < 0) return 0;
  DIR* listing = ::fdopendir(folderFd);
  if (listing == nullptr) {
    ::close(folderFd);
    return 0;
  }
  int removed = 0;
  while (const dirent* entry = ::readdir(listing)) {
    if (!isTemporaryName(entry->d_name)) continue;
    // Only a regular file that no writer holds locked, and still the one of that name.
    const int fd = ::openat(folderFd, entry->d_name, O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) continue;
    struct stat opened {};
    struct stat named {};
    if (::fstat(fd, &opened) == 0 && S_ISREG(opened.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 &&
        ::fstatat(folderFd, entry->d_name, &named, AT_SYMLINK_NOFOLLOW) == 0 && sameFile(opened, named) &&
        ::unlinkat(folderFd, entry->d_name, 0) == 0) {
      ++removed;
    }
    ::close(fd);
  }
  ::closedir(listing);
  return removed;
}

}  // namespace vantrel
