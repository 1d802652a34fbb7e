#pragma once
// The runtime resources a test bundle asks the 3D bridge to load before it runs: the names
// after "// preload:" on the first line that has it, split at ";" and trimmed.

#include <string>
#include <vector>

std::vector<std::string> parsePreloads(const std::string& source);

// The names as a script array's elements, each a JSON string ("a","b"), so that no name can
// become code.
std::string preloadList(const std::vector<std::string>& names);
