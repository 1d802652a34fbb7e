#include "services/storage/atomic_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {
namespace {

std::string failure(std::string_view what, const std::filesystem::path& path, int error) {
  std::string text(what);
  text += ' ';
  text += path.native();
  text += ": ";
  text += std::strerror(error);
  return text;
}

}  // namespace

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path folder = path.parent_path();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return failure("cannot create folder", folder, errno);
  }
  // A hidden sibling named after the file; mkstemp fills in the X's.
  std::string temporary = folder.string();
  temporary += "/.";
  temporary += path.filename().native();
  temporary += ".XXXXXX";
  const int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return failure("cannot create a temporary file in", folder, errno);

  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const int error = errno;
      ::close(fd);
      g_unlink(temporary.c_str());
      return failure("cannot write", path, error);
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    const int error = synced ? errno : syncError;
    g_unlink(temporary.c_str());
    return failure("cannot write", path, error);
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const int error = errno;
    g_unlink(temporary.c_str());
    return failure("cannot replace", path, error);
  }
  return std::nullopt;
}

}  // namespace vantrel
