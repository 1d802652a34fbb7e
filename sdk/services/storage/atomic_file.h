#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// Replaces `path` with `contents` atomically: the bytes go to a private temporary file (mode 0600,
// unpredictable name, created exclusively, so never through a symbolic link) in the same folder,
// are synced, and the temporary file is renamed over `path`. Missing folders are created. The
// temporary file is locked while it is written, so that removeLeftoverTemporaryFiles in another
// process leaves it alone. Returns nothing on success, else the reason.
std::optional<std::string> writeFileAtomically(const std::filesystem::path& path, std::string_view contents);

// Removes from `folder` the temporary files of writeFileAtomically that no one is writing any
// more (their writer was killed or crashed). Returns how many went.
int removeLeftoverTemporaryFiles(const std::filesystem::path& folder);

}  // namespace vantrel
