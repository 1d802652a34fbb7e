#pragma once

#include <string>
#include <string_view>

namespace vantrel {

// "project_" + the project id made safe as one file name + ".json". Letters, digits, '.', '_'
// and '-' stay as they are (so "default" gives "project_default.json"); every other byte becomes
// '%' and two hex digits, so no id can name a folder or leave the storage folder. Very long ids
// are cut and end in a hash of the whole id, keeping names unique and within file-name limits.
std::string projectFileName(const std::string& projectId);

// Text made safe inside a file name as above; with `escapeUnderscore`, '_' becomes "%5F" too,
// so that a raw '_' can separate such parts.
std::string fileNamePart(std::string_view text, bool escapeUnderscore = false);

// The file of the store `projectId` of a network origin: "origin_" + `originTag` + "_" + the
// store name made safe as above + ".json". The tag holds its own fields apart with '_' and has
// no other raw '_', so tag and store name never run into each other; and no such name can
// begin with "project_", so no network store can meet a local one. Long names are cut and end
// in a hash, as above.
std::string originProjectFileName(const std::string& originTag, const std::string& projectId);

}  // namespace vantrel
