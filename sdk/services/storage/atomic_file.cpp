#include "services/storage/atomic_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace vantrel {

std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view contents) {
  const std::filesystem::path folder = path.parent_path();
  if (g_mkdir_with_parents(folder.c_str(), 0700) != 0) {
    return "cannot create folder " + folder.string() + ": " + std::strerror(errno);
  }
  std::string temporary = (folder / ("." + path.filename().string() + ".XXXXXX")).string();
  const int fd = g_mkstemp_full(temporary.data(), O_WRONLY | O_CLOEXEC, 0600);
  if (fd < 0) return "cannot create a temporary file in " + folder.string() + ": " + std::strerror(errno);

  const char* data = contents.data();
  size_t left = contents.size();
  while (left > 0) {
    const ssize_t written = ::write(fd, data, left);
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) {
      const std::string reason = std::strerror(errno);
      ::close(fd);
      g_unlink(temporary.c_str());
      return "cannot write " + path.string() + ": " + reason;
    }
    data += written;
    left -= static_cast<size_t>(written);
  }
  const bool synced = ::fsync(fd) == 0;
  const int syncError = errno;
  const bool closed = ::close(fd) == 0;
  if (!synced || !closed) {
    const std::string reason = std::strerror(synced ? errno : syncError);
    g_unlink(temporary.c_str());
    return "cannot write " + path.string() + ": " + reason;
  }
  if (::rename(temporary.c_str(), path.c_str()) != 0) {
    const std::string reason = std::strerror(errno);
    g_unlink(temporary.c_str());
    return "cannot replace " + path.string() + ": " + reason;
  }
  return std::nullopt;
}

}  // namespace vantrel
