#include "services/system/share_files.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string_view>
#include <vector>

namespace vantrel {
namespace {

struct ShareFolder {
  std::mutex lock;
  std::string path;
  int fd = -1;
  pid_t owner = 0;  // a forked child leaves its parent's folder alone
  std::vector<std::string> files;
};

ShareFolder& folder() {
  static auto* shared = new ShareFolder();
  return *shared;
}

void removeAtExit() { removeShareFolder(); }

bool startsWith(std::span<const uint8_t> bytes, std::string_view magic, size_t at = 0) {
  return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

// UTF-8 without NUL or control characters other than tab, line and page breaks.
bool isText(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return false;
  if (!g_utf8_validate_len(reinterpret_cast<const gchar*>(bytes.data()), bytes.size(), nullptr)) return false;
  for (uint8_t byte : bytes) {
    if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7F) return false;
  }
  return true;
}

// Makes the folder (lock held); false with the reason.
bool makeFolder(ShareFolder& shared, std::string* error) {
  gchar* path = g_build_filename(g_get_tmp_dir(), "vantrel-share-XXXXXX", nullptr);
  if (g_mkdtemp_full(path, 0700) == nullptr) {
    *error = std::string("cannot make a folder in ") + g_get_tmp_dir() + ": " + g_strerror(errno);
    g_free(path);
    return false;
  }
  const int fd = ::open(path, O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) {
    *error = std::string("cannot open ") + path + ": " + g_strerror(errno);
    ::rmdir(path);
    g_free(path);
    return false;
  }
  static const bool registered = [] { return std::atexit(removeAtExit) == 0; }();
  (void)registered;
  shared.path = path;
  shared.fd = fd;
  shared.owner = ::getpid();
  g_free(path);
  return true;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t done = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (done < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(done);
  }
  return true;
}

// One attempt in the current folder; `folderGone` when the folder no longer exists.
std::optional<std::string> writeIn(ShareFolder& shared, std::span<const uint8_t> bytes, std::string* error,
                                   bool* folderGone) {
  gchar* uuid = g_uuid_string_random();
  const std::string name = std::string("share-") + uuid + shareExtension(bytes);
  g_free(uuid);
  const int fd = ::openat(shared.fd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *folderGone = errno == ENOENT;
    *error = std::string("cannot create ") + name + ": " + g_strerror(errno);
    return std::nullopt;
  }
  shared.files.push_back(name);
  const bool written = writeAll(fd, bytes);
  const int writeErrno = errno;
  if (::close(fd) != 0 || !written) {
    *error = std::string("cannot write ") + name + ": " + g_strerror(written ? errno : writeErrno);
    ::unlinkat(shared.fd, name.c_str(), 0);
    shared.files.pop_back();
    return std::nullopt;
  }
  return shared.path + "/" + name;
}

}  // namespace

std::string shareExtension(std::span<const uint8_t> bytes) {
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return ".png";
  if (startsWith(bytes, "\xFF\xD8\xFF")) return ".jpg";
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return ".gif";
  if (startsWith(bytes, "%PDF-")) return ".pdf";
  if (startsWith(bytes, "ftyp", 4)) return ".mp4";
  if (isText(bytes)) return ".txt";
  return ".bin";
}

std::optional<std::string> writeShareFile(std::span<const uint8_t> bytes, std::string* error) {
  ShareFolder& shared = folder();
  std::lock_guard<std::mutex> guard(shared.lock);
  if (shared.fd < 0 && !makeFolder(shared, error)) return std::nullopt;
  bool folderGone = false;
  std::optional<std::string> path = writeIn(shared, bytes, error, &folderGone);
  if (path || !folderGone) return path;
  // Something removed the folder (a cleaner of the temporary directory): make a new one.
  ::close(shared.fd);
  shared.fd = -1;
  shared.files.clear();
  if (!makeFolder(shared, error)) return std::nullopt;
  return writeIn(shared, bytes, error, &folderGone);
}

std::string shareFolderPath() {
  ShareFolder& shared = folder();
  std::lock_guard<std::mutex> guard(shared.lock);
  return shared.path;
}

void removeShareFolder() {
  ShareFolder& shared = folder();
  std::lock_guard<std::mutex> guard(shared.lock);
  if (shared.fd < 0 || shared.owner != ::getpid()) return;
  for (const std::string& name : shared.files) ::unlinkat(shared.fd, name.c_str(), 0);
  ::close(shared.fd);
  ::rmdir(shared.path.c_str());
  shared.fd = -1;
  shared.path.clear();
  shared.files.clear();
}

}  // namespace vantrel
