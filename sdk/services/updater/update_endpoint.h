#pragma once

#include <optional>
#include <string>

namespace vantrel {

// An update endpoint's absolute text, when `text` is an absolute URL; nothing otherwise.
std::optional<std::string> absoluteUrl(const std::string& text);

// Code is downloaded only over https, or over http from a loopback address (local testing).
bool isTrustedUpdateEndpoint(const std::string& absolute);

}  // namespace vantrel
