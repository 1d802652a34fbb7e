/*
 * Normalizes update endpoint text with GLib's URI parser and decides which endpoints code may be
 * downloaded from.
 */
#include "services/updater/update_endpoint.h"

#include <gio/gio.h>

namespace vantrel {

std::optional<std::string> absoluteUrl(const std::string& text) {
  if (text.empty()) return std::nullopt;
  // g_uri_parse accepts only absolute URIs, so relative text such as "app.js" yields nothing.
  GUri* uri = g_uri_parse(text.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return std::nullopt;
  gchar* absolute = g_uri_to_string(uri);
  std::string result(absolute);
  g_free(absolute);
  g_uri_unref(uri);
  return result;
}

bool isTrustedUpdateEndpoint(const std::string& absolute) {
  GUri* uri = g_uri_parse(absolute.c_str(), G_URI_FLAGS_NONE, nullptr);
  if (uri == nullptr) return false;
  const std::string scheme = g_uri_get_scheme(uri);
  const char* hostText = g_uri_get_host(uri);
  const std::string host = hostText != nullptr ? hostText : "";
  g_uri_unref(uri);
  // Any https URL with a host is accepted, and every scheme other than http is refused.
  if (scheme == "https") return !host.empty();
  if (scheme != "http") return false;
  if (host == "localhost") return true;
  GInetAddress* address = g_inet_address_new_from_string(host.c_str());
  if (address == nullptr) return false;
  const bool loopback = g_inet_address_get_is_loopback(address);
  g_object_unref(address);
  return loopback;
}

}  // namespace vantrel
