#include "services/network/shown_url.h"

namespace vantrel {

std::string withoutPassword(std::string_view text) {
  std::string shown;
  size_t from = 0;
  while (true) {
    const size_t separator = text.find("://", from);
    if (separator == std::string_view::npos) break;
    const size_t authorityStart = separator + 3;
    size_t authorityEnd = text.find_first_of("/?#\" \t\r\n", authorityStart);
    if (authorityEnd == std::string_view::npos) authorityEnd = text.size();
    const std::string_view authority = text.substr(authorityStart, authorityEnd - authorityStart);
    // The user information ends at the authority's last "@"; its password begins at its first ":".
    const size_t at = authority.rfind('@');
    const size_t colon = at == std::string_view::npos ? at : authority.substr(0, at).find(':');
    if (colon != std::string_view::npos) {
      shown += text.substr(from, authorityStart + colon - from);
      from = authorityStart + at;
    } else {
      shown += text.substr(from, authorityEnd - from);
      from = authorityEnd;
    }
  }
  shown += text.substr(from);
  return shown;
}

}  // namespace vantrel
