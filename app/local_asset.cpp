/*
 * Finds the bytes for a name a script asks for, keeping every read inside one folder.
 * readInsideFolder refuses rooted names and ".." parts. It resolves the folder and the target to
 * canonical paths and demands that the target lie within. loadLocalAsset tries the project folder,
 * then the bundled resources, then the resource folder. readLaunchedProject serves the launched
 * script by its file name, and projectFolderOf finds the folder it came from.
 */
#include "local_asset.h"

#include "script_file.h"
#include "services/resources/vantrel_resources.h"

#include <fstream>
#include <iterator>
#include <system_error>

namespace fs = std::filesystem;

std::optional<std::vector<uint8_t>> readInsideFolder(const fs::path& folder, const std::string& name) {
  // A NUL byte is refused before any path is built from the name.
  if (folder.empty() || name.empty() || name.find('\0') != std::string::npos) return std::nullopt;
  const fs::path relative(name);
  if (relative.is_absolute() || relative.has_root_name() || relative.has_root_directory()) return std::nullopt;
  for (const fs::path& part : relative) {
    // Any ".." part is refused, even one that would stay inside, such as "a/../b.png".
    if (part == "..") return std::nullopt;
  }
  std::error_code error;
  // Fails for a missing folder; also resolves links in the folder itself.
  const fs::path root = fs::canonical(folder, error);
  if (error) return std::nullopt;
  // Fails when the asset does not exist, so a missing name gives nothing with no further test.
  const fs::path target = fs::canonical(root / relative, error);
  if (error) return std::nullopt;
  // Symbolic links must not lead out of the folder.
  auto [rootEnd, targetAt] = std::mismatch(root.begin(), root.end(), target.begin(), target.end());
  // Compares whole path parts, not text: root "/p" against target "/p2/x" differs at "p" and "p2",
  // so it is refused.
  if (rootEnd != root.end()) return std::nullopt;
  if (!fs::is_regular_file(target, error)) return std::nullopt;
  std::ifstream file(target, std::ios::binary);
  if (!file) return std::nullopt;
  std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  // A read error part way through discards the partial bytes.
  if (file.bad()) return std::nullopt;
  return bytes;
}

std::optional<std::vector<uint8_t>> loadLocalAsset(const std::string& name, const fs::path& resourceFolder,
                                                   const fs::path& projectFolder) {
  // A project's own file wins over an application resource of the same name ("bundle.js").
  if (auto bytes = readInsideFolder(projectFolder, name)) return bytes;
  if (auto bytes = vantrel::VantrelResources::localAsset(name)) return bytes;
  if (auto bytes = readInsideFolder(resourceFolder, name)) return bytes;
  return std::nullopt;
}

std::optional<std::vector<uint8_t>> readLaunchedProject(const std::string& name, const std::string& launchArgument,
                                                        const fs::path& resourceFolder) {
  const fs::path fileName = fs::path(launchArgument).filename();
  // Only the bare file name matches: for "/home/u/game/main.js", "main.js" matches but
  // "game/main.js" does not.
  if (name.empty() || fileName.empty() || name != fileName.string()) return std::nullopt;
  const fs::path folder = projectFolderOf(launchArgument, resourceFolder);
  if (folder.empty()) return std::nullopt;
  // Reads through projectFolderOf, so a bare "app.js" resolves to the working or resource folder.
  const std::optional<std::string> bytes = readRegularFile((folder / fileName).string());
  if (!bytes) return std::nullopt;
  return std::vector<uint8_t>(bytes->begin(), bytes->end());
}

fs::path projectFolderOf(const std::string& launchArgument, const fs::path& resourceFolder) {
  // A URL has no local folder.
  if (launchArgument.empty() || launchArgument.find("://") != std::string::npos) return {};
  fs::path script(launchArgument);
  std::error_code error;
  // A bare name is a file in the working folder, else the resource folder's ("app.js").
  if (!script.has_parent_path() && !fs::is_regular_file(script, error)) return resourceFolder;
  fs::path absolute = fs::absolute(script, error);
  if (error) return {};
  return absolute.parent_path();
}
