/*
 * Saves content a script shares as new files in the user's share folder, naming each file by
 * sniffing its bytes. writeShareFile opens the folder with openFolder and builds the name from
 * "share-", a random UUID and the extension from shareExtension. It creates the file through
 * writeNew, then writes the optional text as a sibling whose name adds ".txt". Creation is
 * exclusive, so an existing name is never overwritten, and a failed text file also removes the
 * bytes' file. The folder descriptor is closed on every path once it is open, and the returned
 * path is rebuilt from shareFolderPath.
 */
#include "services/system/share_files.h"

#include <glib.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string_view>

namespace vantrel {
namespace {

bool startsWith(std::span<const uint8_t> bytes, std::string_view magic, size_t at = 0) {
  // The size test comes first so memcmp never reads past the end; a 3-byte span cannot match the
  // 8-byte PNG signature.
  return bytes.size() >= at + magic.size() && std::memcmp(bytes.data() + at, magic.data(), magic.size()) == 0;
}

// UTF-8 without NUL or control characters other than tab, line and page breaks.
bool isText(std::span<const uint8_t> bytes) {
  if (bytes.empty()) return false;
  if (!g_utf8_validate_len(reinterpret_cast<const gchar*>(bytes.data()), bytes.size(), nullptr)) return false;
  for (uint8_t byte : bytes) {
    // This runs after UTF-8 validation, so bytes below 0x20 and 0x7F can only be single ASCII
    // characters: multibyte sequences use only bytes from 0x80 up.
    if ((byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r' && byte != '\f') || byte == 0x7F) return false;
  }
  return true;
}

// Opens the share folder, made when missing; -1 with the reason. The folder itself is never
// reached through a symbolic link.
int openFolder(std::string* error) {
  const std::string path = shareFolderPath();
  if (g_mkdir_with_parents(path.c_str(), 0700) != 0) {
    *error = "cannot make the folder " + path + ": " + g_strerror(errno);
    return -1;
  }
  const int fd = ::open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
  if (fd < 0) *error = "cannot open the folder " + path + ": " + g_strerror(errno);
  return fd;
}

bool writeAll(int fd, std::span<const uint8_t> bytes) {
  size_t written = 0;
  while (written < bytes.size()) {
    const ssize_t done = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (done < 0) {
      // A write interrupted by a signal is retried, and a short write loops to send the rest.
      if (errno == EINTR) continue;
      return false;
    }
    written += static_cast<size_t>(done);
  }
  return true;
}

// A new file `name` in the folder holding `bytes`; false with the reason (and no file).
bool writeNew(int folderFd, const std::string& name, std::span<const uint8_t> bytes, std::string* error) {
  const int fd = ::openat(folderFd, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
  if (fd < 0) {
    *error = "cannot create " + name + ": " + g_strerror(errno);
    return false;
  }
  const bool written = writeAll(fd, bytes);
  // close may overwrite errno, so the write's reason is saved before it.
  const int writeErrno = errno;
  // When the write succeeded, errno now holds the reason close failed. Either way the partial file
  // is removed.
  if (::close(fd) != 0 || !written) {
    *error = "cannot write " + name + ": " + g_strerror(written ? errno : writeErrno);
    ::unlinkat(folderFd, name.c_str(), 0);
    return false;
  }
  return true;
}

}  // namespace

std::string shareExtension(std::span<const uint8_t> bytes) {
  if (startsWith(bytes, "\x89PNG\r\n\x1a\n")) return ".png";
  if (startsWith(bytes, "\xFF\xD8\xFF")) return ".jpg";
  if (startsWith(bytes, "GIF87a") || startsWith(bytes, "GIF89a")) return ".gif";
  if (startsWith(bytes, "%PDF-")) return ".pdf";
  // ISO media files start with a 4-byte box size followed by the box type "ftyp".
  if (startsWith(bytes, "ftyp", 4)) return ".mp4";
  if (isText(bytes)) return ".txt";
  return ".bin";
}

std::optional<std::string> writeShareFile(std::span<const uint8_t> bytes, const std::optional<std::string>& text,
                                          std::string* error) {
  // Each share opens the folder anew: the user may have moved or deleted it since the last.
  const int folderFd = openFolder(error);
  if (folderFd < 0) return std::nullopt;
  gchar* uuid = g_uuid_string_random();
  const std::string name = std::string("share-") + uuid + shareExtension(bytes);
  g_free(uuid);
  bool written = writeNew(folderFd, name, bytes, error);
  if (written && text) {
    const auto* characters = reinterpret_cast<const uint8_t*>(text->data());
    written = writeNew(folderFd, name + ".txt", std::span<const uint8_t>(characters, text->size()), error);
    if (!written) ::unlinkat(folderFd, name.c_str(), 0);
  }
  ::close(folderFd);
  if (!written) return std::nullopt;
  return shareFolderPath() + "/" + name;
}

std::string shareFolderPath() {
  gchar* path = g_build_filename(g_get_user_data_dir(), "Vantrel", "shared", nullptr);
  std::string folder = path;
  g_free(path);
  return folder;
}

}  // namespace vantrel
