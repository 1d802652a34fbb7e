#pragma once
// Finds files shipped with the runtime and the application. A resource folder stands in for a
// bundle: first the folders the host registered (in registration order, a folder registered
// twice is asked twice), then the runtime's candidates, computed once: the runtime's own
// "VantrelSDKResources" folder beside the executable, then the application's resource folder.
//
// Names are plain file names: a name holding a path separator or "..", or reaching outside its
// folder through a symbolic link, finds nothing.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace vantrel {

class VantrelResources {
 public:
  VantrelResources() = delete;

  static void registerFolder(const std::filesystem::path& folder);

  // The application's resource folder: $VANTREL_APP_RESOURCES when set, else the folder
  // "resources" beside the executable.
  static std::filesystem::path applicationFolder();
  static const std::vector<std::filesystem::path>& candidateFolders();
  // Every folder a lookup asks, in order: the registered ones, then the candidates.
  static std::vector<std::filesystem::path> searchFolders();

  // The first folder's file "<name>.<extension>" (or "<name>" for an empty extension). A runtime
  // resource is required: none found ends the process with a fatal message.
  static std::filesystem::path url(const std::string& name, const std::string& extension);
  // Like url, but nothing instead of ending the process.
  static std::optional<std::filesystem::path> find(const std::string& name, const std::string& extension);

  // The bytes of the first folder's file of that name; nothing when no folder has it or the
  // first one's copy cannot be read.
  static std::optional<std::vector<uint8_t>> localAsset(const std::string& fileName);

  // For tests: forget registrations.
  static void resetRegistrations();
};

}  // namespace vantrel
