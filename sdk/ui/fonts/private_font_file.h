#pragma once
// Font bytes written to a private temporary file (mode 0600, unpredictable name) that lives for
// the rest of the process, because fontconfig reads registered fonts from files.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vantrel {

// The path of the new file, or none when it could not be written completely.
std::optional<std::string> writePrivateFontFile(std::span<const std::uint8_t> data);

}  // namespace vantrel
