#include "services/resources/vantrel_resources.h"

#include "platform/print_line.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <set>

namespace vantrel {
namespace {

namespace fs = std::filesystem;

std::vector<fs::path>& registered() {
  static auto* folders = new std::vector<fs::path>();
  return *folders;
}

fs::path executableFolder() {
  std::error_code error;
  const fs::path executable = fs::read_symlink("/proc/self/exe", error);
  return error ? fs::current_path() : executable.parent_path();
}

bool isPlainFileName(const std::string& name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string::npos &&
         name.find('\0') == std::string::npos;
}

// The file inside `folder`, when it exists there and does not lead outside it.
std::optional<fs::path> fileIn(const fs::path& folder, const std::string& fileName) {
  if (!isPlainFileName(fileName)) return std::nullopt;
  std::error_code error;
  const fs::path candidate = folder / fileName;
  if (!fs::exists(candidate, error) || fs::is_directory(candidate, error)) return std::nullopt;
  const fs::path realFolder = fs::canonical(folder, error);
  if (error) return std::nullopt;
  const fs::path realFile = fs::canonical(candidate, error);
  if (error || realFile.parent_path() != realFolder) return std::nullopt;
  return candidate;
}

std::string fileNameOf(const std::string& name, const std::string& extension) {
  return extension.empty() ? name : name + "." + extension;
}

}  // namespace

std::vector<fs::path> VantrelResources::searchFolders() {
  std::vector<fs::path> folders = registered();
  const auto& candidates = candidateFolders();
  folders.insert(folders.end(), candidates.begin(), candidates.end());
  return folders;
}

void VantrelResources::registerFolder(const fs::path& folder) { registered().push_back(folder); }

void VantrelResources::resetRegistrations() { registered().clear(); }

fs::path VantrelResources::applicationFolder() {
  if (const char* forced = std::getenv("VANTREL_APP_RESOURCES"); forced != nullptr && *forced != '\0') {
    return forced;
  }
  return executableFolder() / "resources";
}

const std::vector<fs::path>& VantrelResources::candidateFolders() {
  static const std::vector<fs::path> candidates = [] {
    std::vector<fs::path> folders;
    std::set<fs::path> taken;
    const auto take = [&](const fs::path& folder) {
      std::error_code error;
      if (!fs::is_directory(folder, error)) return;
      const fs::path key = fs::weakly_canonical(folder, error);
      if (taken.insert(key).second) folders.push_back(folder);
    };
    take(executableFolder() / "VantrelSDKResources");
    take(applicationFolder() / "VantrelSDKResources");
    take(applicationFolder());
    return folders;
  }();
  return candidates;
}

std::optional<fs::path> VantrelResources::find(const std::string& name, const std::string& extension) {
  for (const fs::path& folder : searchFolders()) {
    if (auto file = fileIn(folder, fileNameOf(name, extension))) return file;
  }
  return std::nullopt;
}

fs::path VantrelResources::url(const std::string& name, const std::string& extension) {
  if (auto file = find(name, extension)) return *file;
  platform::printErrorLine("Vantrel: resource " + name + "." + extension +
                           " not found. Install the VantrelSDKResources folder beside the executable.");
  std::exit(EXIT_FAILURE);
}

std::optional<std::vector<uint8_t>> VantrelResources::localAsset(const std::string& fileName) {
  for (const fs::path& folder : searchFolders()) {
    auto file = fileIn(folder, fileName);
    if (!file) continue;
    std::ifstream in(*file, std::ios::binary);
    if (!in) return std::nullopt;  // the first copy decides, readable or not
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (in.bad()) return std::nullopt;
    return bytes;
  }
  return std::nullopt;
}

}  // namespace vantrel
