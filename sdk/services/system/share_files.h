#pragma once
// Files written for sharing. They go to one lasting folder of the user's data, "Vantrel/shared"
// under $XDG_DATA_HOME (~/.local/share), made at first use with mode 0700, and stay there after
// the application has ended: what was shared is the user's, to keep or delete.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vantrel {

// ".png", ".jpg", ".gif", ".pdf", ".mp4" or ".txt" from what the bytes hold; ".bin" otherwise.
std::string shareExtension(std::span<const uint8_t> bytes);

// Writes the bytes to a new file "share-" + a random UUID + their extension in the share folder,
// and `text`, when given, to the file of that name + ".txt" beside it; each created exclusively
// with mode 0600 and never through a symbolic link. The bytes' path, or nothing with the reason.
std::optional<std::string> writeShareFile(std::span<const uint8_t> bytes, const std::optional<std::string>& text,
                                          std::string* error);

// The share folder's path (it may not exist yet).
std::string shareFolderPath();

}  // namespace vantrel
