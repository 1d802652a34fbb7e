#pragma once
// Where code may be loaded from to run as a project: https, or plain http from this machine
// (localhost, 127.x.x.x, [::1]), never with a user name or password in the URL. Schemes and
// hosts compare without regard to letter case. The URL is read as the fetch reads it, so what
// is checked is what would be fetched. Uses GLib only: the application checks its command line
// before the network library is loaded.

#include <optional>
#include <string>

namespace vantrel {

// The rule in a sentence, for messages.
extern const char* const kLaunchRule;

// Why code from `url` may not be run ("plain http only from this machine", ...), or nothing
// when the rule allows it.
std::optional<std::string> launchRefusal(const std::string& url);

inline bool isLaunchableUrl(const std::string& url) { return !launchRefusal(url).has_value(); }

// Whether `text` is written as a URL (a scheme followed by "://"), whatever the scheme.
bool looksLikeUrl(const std::string& text);

}  // namespace vantrel
