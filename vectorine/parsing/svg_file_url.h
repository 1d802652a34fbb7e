#pragma once
// "file:" URLs to local paths; nothing else is accepted.

#include <optional>
#include <string>
#include <string_view>

namespace vectorine {

// "file:///a/b%20c.svg" or "file://localhost/a/b.svg" → "/a/b c.svg"; none for any other
// scheme, a remote host, a query or a malformed escape.
std::optional<std::string> filePathFromURL(std::string_view url);

}  // namespace vectorine
