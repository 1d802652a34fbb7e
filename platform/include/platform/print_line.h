#pragma once
// Diagnostic lines on standard output, written whole and flushed at once so that lines from
// native code and from scripts keep their order when output goes to a pipe or a file.

#include <string_view>

namespace platform {

void printLine(std::string_view line);
void printErrorLine(std::string_view line);  // standard error

}  // namespace platform
