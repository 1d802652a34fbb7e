#pragma once

#include <optional>
#include <string>

// The whole content of a regular file, read without waiting on a pipe or device; nothing when it
// cannot be read, with the reason in `reason` when given.
std::optional<std::string> readRegularFile(const std::string& path, std::string* reason = nullptr);

// The whole text of a script file; nothing when it cannot be read or is not UTF-8, with the
// reason in `reason` when given ("no such file", "is a folder", "permission denied", ...).
std::optional<std::string> readScriptFile(const std::string& path, std::string* reason = nullptr);

// Why `path` cannot be opened as a script file; empty when it is a readable regular file.
std::string scriptFileProblem(const std::string& path);
