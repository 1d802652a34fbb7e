#pragma once
// What a script's accept list lets the file chooser show.

#include "platform/desktop/file_chooser.h"

#include <string>
#include <vector>

namespace vantrel {

// In order: "image/*", "video/*", "audio/*" and "text/*" as they are; a MIME type the MIME
// database knows as that type; an extension it knows (dots trimmed at both ends) as the glob
// "*.<extension>"; anything else is skipped.
std::vector<platform::desktop::FilePattern> acceptPatterns(const std::vector<std::string>& accept);

// The MIME type the MIME database gives a file name; "application/octet-stream" when unknown.
std::string mimeTypeForName(const std::string& name);

}  // namespace vantrel
