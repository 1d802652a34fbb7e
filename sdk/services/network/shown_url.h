#pragma once
// URLs as lines and screens show them: a password written in a URL ("https://user:pw@host/")
// never reaches the output. Plain text work on what was written, so that a text that is no
// valid URL is still shown without its password.

#include <string>
#include <string_view>

namespace vantrel {

// `text` with the password of a URL written in it ("scheme://user:password@host...") left out,
// as "scheme://user@host..."; any other text as it is.
std::string withoutPassword(std::string_view text);

}  // namespace vantrel
