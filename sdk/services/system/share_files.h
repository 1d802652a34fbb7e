#pragma once
// Files written for sharing. They live in one private folder of this process, made at first use
// in the temporary directory ("vantrel-share-" + random characters, mode 0700) and removed with
// everything written into it when the process ends.

#include <cstdint>
#include <optional>
#include <span>
#include <string>

namespace vantrel {

// ".png", ".jpg", ".gif", ".pdf", ".mp4" or ".txt" from what the bytes hold; ".bin" otherwise.
std::string shareExtension(std::span<const uint8_t> bytes);

// Writes the bytes to a new file "share-" + a random UUID + their extension, created
// exclusively with mode 0600 and never through a symbolic link. Its path, or nothing with the
// reason. Main thread.
std::optional<std::string> writeShareFile(std::span<const uint8_t> bytes, std::string* error);

// The folder's path; "" before the first share.
std::string shareFolderPath();

// Removes the folder and the files written into it. Runs at exit; tests call it too.
void removeShareFolder();

}  // namespace vantrel
