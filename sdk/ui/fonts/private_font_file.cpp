#include "ui/fonts/private_font_file.h"

#include <glib.h>
#include <glib/gstdio.h>

#include <cerrno>
#include <unistd.h>

namespace vantrel {

std::optional<std::string> writePrivateFontFile(std::span<const std::uint8_t> data) {
  if (data.empty()) return std::nullopt;
  gchar* path = nullptr;
  GError* error = nullptr;
  // g_file_open_tmp creates the file with O_EXCL and mode 0600 under a random name.
  const int fd = g_file_open_tmp("vantrel-font-XXXXXX", &path, &error);
  if (fd < 0) {
    if (error != nullptr) g_error_free(error);
    return std::nullopt;
  }
  std::string result(path);
  g_free(path);
  std::size_t written = 0;
  while (written < data.size()) {
    const ssize_t n = ::write(fd, data.data() + written, data.size() - written);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    written += static_cast<std::size_t>(n);
  }
  ::close(fd);
  if (written != data.size()) {
    g_unlink(result.c_str());
    return std::nullopt;
  }
  return result;
}

}  // namespace vantrel
