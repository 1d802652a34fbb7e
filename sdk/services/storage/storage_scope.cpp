/*
 * Derives a StorageScope from a project identity. An http or https URL is parsed with GLib's GUri
 * and its host is brought to one spelling; it then becomes an origin string for display and a tag
 * that file names carry. Anything else gives the local scope, whose empty tag is what isLocal
 * tests. fileName picks the plain or origin-prefixed store name from that tag, and
 * scopeOfOpenedProject keeps a network opener's scope for whatever it opens.
 */
#include "services/storage/storage_scope.h"

#include "services/storage/project_file_name.h"

#include <gio/gio.h>
#include <glib.h>

#include <cstring>

#include <memory>

namespace vantrel {
namespace {

// Frees GLib-allocated strings, so GText releases the results of g_hostname_to_ascii,
// g_ascii_strdown and g_inet_address_to_string on every return path.
struct GFreeDeleter {
  void operator()(gchar* text) const { g_free(text); }
};
using GText = std::unique_ptr<gchar, GFreeDeleter>;

struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

}  // namespace

StorageScope StorageScope::ofProject(std::string_view identity) {
  const std::string text(identity);
  const char* scheme = g_uri_peek_scheme(text.c_str());  // interned, in lower case
  if (scheme == nullptr) return local();
  const std::string schemeName = scheme;
  if (schemeName != "http" && schemeName != "https") return local();

  StorageScope scope;
  const std::unique_ptr<GUri, UriDeleter> uri(g_uri_parse(text.c_str(), G_URI_FLAGS_PARSE_RELAXED, nullptr));
  const char* rawHost = uri ? g_uri_get_host(uri.get()) : nullptr;
  GText host;
  if (rawHost != nullptr && *rawHost != '\0') {
    // One spelling per host: IDN hosts in their ASCII form, letters in lower case, IPv6
    // addresses as written short ("::1" for "0:0:0:0:0:0:0:1").
    GText ascii(g_hostname_to_ascii(rawHost));
    // A host that fails IDN conversion leaves `host` null and takes the unparsed branch below.
    if (ascii) host.reset(g_ascii_strdown(ascii.get(), -1));
    // Only a host containing ':' is tried as an IPv6 literal; one that does not parse as an
    // address keeps its lower-case spelling.
    if (host && std::strchr(host.get(), ':') != nullptr) {
      if (GInetAddress* address = g_inet_address_new_from_string(host.get())) {
        host.reset(g_inet_address_to_string(address));
        g_object_unref(address);
      }
    }
  }
  if (!host) {
    // Still the network's: a scope of this very text, which no parsed origin can share.
    scope.origin_ = text;
    // Escaping '_' keeps the raw text's underscores from reading as separators of the tag.
    scope.tag_ = "unparsed_" + fileNamePart(text, true);
    return scope;
  }
  int port = g_uri_get_port(uri.get());
  if (port < 0) port = schemeName == "https" ? 443 : 80;
  const std::string hostName = host.get();
  const bool ipv6 = hostName.find(':') != std::string::npos;
  scope.origin_ = schemeName + "://" + (ipv6 ? "[" + hostName + "]" : hostName) + ":" + std::to_string(port);
  scope.tag_ = schemeName + "_" + fileNamePart(hostName, true) + "_" + std::to_string(port);
  return scope;
}

std::string StorageScope::fileName(const std::string& projectId) const {
  return isLocal() ? projectFileName(projectId) : originProjectFileName(tag_, projectId);
}

StorageScope scopeOfOpenedProject(const StorageScope& opener, const std::optional<std::string>& identity) {
  if (!opener.isLocal()) return opener;
  return identity ? StorageScope::ofProject(*identity) : StorageScope::local();
}

}  // namespace vantrel
