#include "script_file.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace {

std::string describe(int error) {
  switch (error) {
    case ENOENT: return "no such file";
    case EISDIR: return "is a folder, not a script file";
    case EACCES:
    case EPERM: return "permission denied";
    default: return std::strerror(error);
  }
}

// Opens `path` for reading when it is a regular file; -1 with errno set otherwise. A folder
// opens fine and reads as an error later, so it is told apart here; a pipe would wait for a
// writer, so nothing waits on open (reads of regular files never block anyway).
int openRegularFile(const std::string& path) {
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) != 0) {
    const int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  if (!S_ISREG(info.st_mode)) {
    close(fd);
    errno = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
    return -1;
  }
  return fd;
}

}  // namespace

std::optional<std::string> readRegularFile(const std::string& path, std::string* reason) {
  auto fail = [reason](std::string why) -> std::optional<std::string> {
    if (reason) *reason = std::move(why);
    return std::nullopt;
  };
  if (path.empty()) return fail("no file named");
  const int fd = openRegularFile(path);
  if (fd < 0) return fail(errno == EINVAL ? "not a regular file" : describe(errno));
  std::string text;
  char block[64 * 1024];
  while (true) {
    const ssize_t count = read(fd, block, sizeof block);
    if (count == 0) break;
    if (count < 0) {
      if (errno == EINTR) continue;
      const int error = errno;
      close(fd);
      return fail(describe(error));
    }
    text.append(block, static_cast<size_t>(count));
  }
  close(fd);
  return text;
}

std::optional<std::string> readScriptFile(const std::string& path, std::string* reason) {
  std::optional<std::string> text = readRegularFile(path, reason);
  if (!text) return std::nullopt;
  if (!g_utf8_validate(text->data(), static_cast<gssize>(text->size()), nullptr)) {
    if (reason) *reason = "not UTF-8 text";
    return std::nullopt;
  }
  return text;
}

std::string scriptFileProblem(const std::string& path) {
  if (path.empty()) return "no file named";
  const int fd = openRegularFile(path);
  if (fd < 0) return errno == EINVAL ? "not a regular file" : describe(errno);
  close(fd);
  return {};
}
