#pragma once

#include <optional>
#include <string>

// The whole text of a script file; nothing when it cannot be read or is not UTF-8.
std::optional<std::string> readScriptFile(const std::string& path);
