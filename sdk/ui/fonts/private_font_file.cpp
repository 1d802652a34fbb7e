#include "ui/fonts/private_font_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace vantrel {
namespace {

constexpr const char* kFdPrefix = "/proc/self/fd/";

// An anonymous file in memory; not inherited by child processes.
int openMemoryFile() { return ::memfd_create("vantrel-font", MFD_CLOEXEC); }

// A private temporary file (O_EXCL, mode 0600, random name) whose name is removed at once: the
// open descriptor keeps the bytes, and nothing can be left behind by any end of the process.
int openUnlinkedTemporaryFile() {
  gchar* path = nullptr;
  GError* error = nullptr;
  const int fd = g_file_open_tmp("vantrel-font-XXXXXX", &path, &error);
  if (error != nullptr) g_error_free(error);
  if (fd < 0) return -1;
  g_unlink(path);
  g_free(path);
  ::fcntl(fd, F_SETFD, FD_CLOEXEC);
  return fd;
}

bool writeAll(int fd, std::span<const std::uint8_t> data) {
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    written += static_cast<std::size_t>(n);
  }
  return true;
}

}  // namespace

std::optional<std::string> writePrivateFontFile(std::span<const std::uint8_t> data) {
  if (data.empty()) return std::nullopt;
  int fd = openMemoryFile();
  if (fd < 0) fd = openUnlinkedTemporaryFile();
  if (fd < 0) return std::nullopt;
  ::fchmod(fd, S_IRUSR | S_IWUSR);
  if (!writeAll(fd, data)) {
    ::close(fd);
    return std::nullopt;
  }
  return kFdPrefix + std::to_string(fd);
}

void releasePrivateFontFile(const std::string& path) {
  const std::string prefix(kFdPrefix);
  if (path.compare(0, prefix.size(), prefix) != 0) return;
  const std::string number = path.substr(prefix.size());
  if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) return;
  ::close(std::stoi(number));
}

}  // namespace vantrel
