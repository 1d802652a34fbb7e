/*
 * Parses a network URL as libsoup would and reports why it fails. A space, control byte or DEL
 * anywhere, or a parse error, gives Invalid. A scheme outside the list or an empty host gives
 * Unsupported. The caller owns the returned GUri.
 */
#include "services/network/network_url.h"

#include <libsoup/soup.h>

#include <algorithm>

namespace vantrel {

GUri* parseNetworkUrl(const std::string& text, std::initializer_list<std::string_view> schemes, UrlProblem& problem) {
  // problem stays Invalid until every check has passed.
  problem = UrlProblem::Invalid;
  const bool unsafe = std::any_of(text.begin(), text.end(), [](char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F;
  });
  if (unsafe) return nullptr;
  GUri* uri = g_uri_parse(text.c_str(), static_cast<GUriFlags>(SOUP_HTTP_URI_FLAGS), nullptr);
  if (uri == nullptr) return nullptr;
  const std::string_view scheme = g_uri_get_scheme(uri);
  const char* host = g_uri_get_host(uri);
  // Schemes compare exactly, as the parser has already lowered their case.
  if (std::find(schemes.begin(), schemes.end(), scheme) == schemes.end() || host == nullptr || *host == '\0') {
    problem = UrlProblem::Unsupported;
    g_uri_unref(uri);
    return nullptr;
  }
  problem = UrlProblem::None;
  return uri;
}

}  // namespace vantrel
