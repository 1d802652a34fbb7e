#pragma once

#include <string>

namespace vantrel {

// "project_" + the project id made safe as one file name + ".json". Letters, digits, '.', '_'
// and '-' stay as they are (so "default" gives "project_default.json"); every other byte becomes
// '%' and two hex digits, so no id can name a folder or leave the storage folder. Very long ids
// are cut and end in a hash of the whole id, keeping names unique and within file-name limits.
std::string projectFileName(const std::string& projectId);

}  // namespace vantrel
