#pragma once
// URL checks shared by fetch and WebSocket connections.

#include <initializer_list>
#include <string>
#include <string_view>

typedef struct _GUri GUri;

namespace vantrel {

enum class UrlProblem { None, Invalid, Unsupported };

// Parses `text` as an absolute URL whose scheme is one of `schemes` and which names a host.
// Texts with control characters or white space are invalid: they would reach the request line
// as they are. Returns a new reference, or nothing with `problem` set.
GUri* parseNetworkUrl(const std::string& text, std::initializer_list<std::string_view> schemes, UrlProblem& problem);

}  // namespace vantrel
