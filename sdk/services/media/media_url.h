#pragma once

#include <optional>
#include <string>

namespace vantrel {

// The URI a player may open for a script's URL text: http and https as given, and file URLs
// only when they name a file inside a resource folder. Nothing for any other text.
std::optional<std::string> mediaUri(const std::string& url);

}  // namespace vantrel
