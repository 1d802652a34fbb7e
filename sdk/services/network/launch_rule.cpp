/*
 * Decides whether a URL may supply code to run, with the parser the fetch itself uses. The URL
 * must parse as http or https with a host and no user info. Beyond that, https passes, and http
 * passes only for a loopback host.
 */
#include "services/network/launch_rule.h"

#include "services/network/network_url.h"

#include <gio/gio.h>

#include <memory>

namespace vantrel {
namespace {

// Lets unique_ptr release the GUri on every return path.
struct UriDeleter {
  void operator()(GUri* uri) const { g_uri_unref(uri); }
};

// localhost, or an IP address of the loopback range (127.0.0.0/8, ::1) in its usual spelling.
bool isLoopbackHost(const char* host) {
  // No name lookup is made: only the literal name localhost or a loopback address passes, and
  // other names are refused even if they resolve to loopback.
  if (g_ascii_strcasecmp(host, "localhost") == 0) return true;
  GInetAddress* address = g_inet_address_new_from_string(host);
  if (address == nullptr) return false;
  const bool loopback = g_inet_address_get_is_loopback(address);
  g_object_unref(address);
  return loopback;
}

}  // namespace

const char* const kLaunchRule =
    "projects open from https URLs, or from http URLs on this machine (localhost, 127.x.x.x, [::1]), "
    "without a user name or password";

std::optional<std::string> launchRefusal(const std::string& url) {
  UrlProblem problem = UrlProblem::None;
  const std::unique_ptr<GUri, UriDeleter> uri(parseNetworkUrl(url, {"http", "https"}, problem));
  // The two problems parseNetworkUrl reports map to two different refusals.
  if (!uri) return problem == UrlProblem::Invalid ? "not a valid URL" : "not an http or https URL";
  if (g_uri_get_userinfo(uri.get()) != nullptr) return "a URL with a user name or password";
  // The parser gives the scheme in lower case.
  if (std::string(g_uri_get_scheme(uri.get())) == "https") return std::nullopt;
  if (!isLoopbackHost(g_uri_get_host(uri.get()))) return "plain http from another machine";
  return std::nullopt;
}

bool looksLikeUrl(const std::string& text) {
  const char* scheme = g_uri_peek_scheme(text.c_str());
  if (scheme == nullptr) return false;
  const size_t length = std::string(scheme).size();
  // The text right after the scheme must be "://". For example, "mailto:x" has a scheme but is not
  // taken as a URL.
  return text.compare(length, 3, "://") == 0;
}

}  // namespace vantrel
