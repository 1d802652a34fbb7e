#pragma once
// Font bytes kept where fontconfig can read them by path but nothing is left on disk: an
// anonymous memory file (or, where the kernel has none, a private temporary file removed at
// once), held open for the rest of the process and named through /proc/self/fd. Whatever way
// the process ends, even killed, no font file stays behind.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vantrel {

// The path fontconfig and FreeType open the bytes by, or none when they could not be kept
// completely. The bytes stay readable there until the process ends.
std::optional<std::string> writePrivateFontFile(std::span<const std::uint8_t> data);

// Gives up bytes kept by writePrivateFontFile that turned out to be no usable font.
void releasePrivateFontFile(const std::string& path);

}  // namespace vantrel
