#pragma once
// Which project the launcher is asked to open, from the command line.

#include <filesystem>
#include <string>
#include <vector>

// Whether `url` may be launched: https, or http to a loopback host (localhost, 127.x, [::1]).
bool isLaunchableUrl(const std::string& url);

// The first argument after the executable that is a launchable URL, or a path ending ".js" that
// does not begin with "-"; else "app.js" beside the executable (its full path); else "app.js"
// when the application's resource folder holds a readable one; else "".
std::string launchArgument(const std::vector<std::string>& arguments, const std::filesystem::path& resourceFolder);

// The arguments as a compact JSON array of strings; "[]" when they cannot be encoded.
std::string argumentsJson(const std::vector<std::string>& arguments);
