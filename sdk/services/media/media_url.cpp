/*
 * Decides whether a script's URL may be opened by a player. It parses the URL with GLib and
 * accepts http or https only when there is a non-empty host. It accepts a file URL only when its
 * canonical path lies inside a canonical resource search folder.
 */
#include "services/media/media_url.h"

#include "services/resources/vantrel_resources.h"

#include <glib.h>

#include <filesystem>

namespace vantrel {

std::optional<std::string> mediaUri(const std::string& url) {
  GUri* uri = g_uri_parse(url.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (uri == nullptr) return std::nullopt;
  gchar* lowered = g_ascii_strdown(g_uri_get_scheme(uri), -1);
  const std::string scheme = lowered;
  g_free(lowered);
  const bool hasHost = g_uri_get_host(uri) != nullptr && *g_uri_get_host(uri) != '\0';
  g_uri_unref(uri);
  if (scheme == "http" || scheme == "https") {
    if (!hasHost) return std::nullopt;
    return url;
  }
  if (scheme != "file") return std::nullopt;
  // Scripts name only files the application ships.
  gchar* filename = g_filename_from_uri(url.c_str(), nullptr, nullptr);
  if (filename == nullptr) return std::nullopt;
  const std::filesystem::path file(filename);
  g_free(filename);
  std::error_code error;
  // canonical resolves symlinks and "..", and fails for a file that does not exist.
  const std::filesystem::path real = std::filesystem::canonical(file, error);
  if (error) return std::nullopt;
  for (const auto& folder : VantrelResources::searchFolders()) {
    const std::filesystem::path realFolder = std::filesystem::canonical(folder, error);
    if (error) continue;
    const auto relative = real.lexically_relative(realFolder);
    // With folder /r, the file /r/a/b.mp3 gives "a/b.mp3" and is accepted; /etc/x gives "../etc/x"
    // and is refused.
    if (!relative.empty() && *relative.begin() != "..") return url;
  }
  return std::nullopt;
}

}  // namespace vantrel
