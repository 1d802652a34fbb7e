/*
 * Turns the command line into the project the launcher is asked for. projectArgument finds the
 * first argument not starting with "-", and switchGiven searches only the switches before it.
 * projectRefusal judges that argument: a URL goes to the launch rule, and a path to
 * scriptFileProblem, then the ".js" suffix. launchArgument gives what the launcher opens, falling
 * back to an "app.js" beside the executable or in the resource folder. argumentsJson encodes the
 * list for launch().
 */
#include "launch_argument.h"

#include "script_file.h"
#include "services/network/launch_rule.h"
#include "services/network/shown_url.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace {

bool endsWith(const std::string& text, std::string_view suffix) {
  // The size test comes first so the offset passed to compare cannot wrap below zero.
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isReadableFile(const std::filesystem::path& path) {
  // The error_code overload keeps a missing path from throwing; folders and unopenable files give
  // false.
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  return file.good();
}

}  // namespace

std::optional<std::string> projectArgument(const std::vector<std::string>& arguments) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    if (!arguments[i].starts_with('-')) return arguments[i];
  }
  return std::nullopt;
}

bool switchGiven(const std::vector<std::string>& arguments, const std::string& name) {
  for (size_t i = 1; i < arguments.size() && arguments[i].starts_with('-'); ++i) {
    // Stops at the project, so "--verify" placed after it is never seen.
    if (arguments[i] == name) return true;
  }
  return false;
}

std::optional<ProjectRefusal> projectRefusal(const std::vector<std::string>& arguments) {
  const std::optional<std::string> project = projectArgument(arguments);
  if (!project) return std::nullopt;
  // URLs are judged before files, and a URL refusal never ends the start.
  if (vantrel::looksLikeUrl(*project)) {
    const std::optional<std::string> refusal = vantrel::launchRefusal(*project);
    if (!refusal) return std::nullopt;
    // Named on a line and on the launcher's screen: never with its password.
    return ProjectRefusal{vantrel::withoutPassword(*project), *refusal + " (" + vantrel::kLaunchRule + ")", false};
  }
  // Any problem scriptFileProblem reports ends the start.
  if (std::string problem = scriptFileProblem(*project); !problem.empty()) {
    return ProjectRefusal{*project, std::move(problem), true};
  }
  // A readable file without ".js" leaves the launcher's home screen to explain.
  if (!endsWith(*project, ".js")) {
    return ProjectRefusal{*project, "not a .js script (the launcher opens script files ending \".js\" and project URLs)",
                          false};
  }
  return std::nullopt;
}

std::string launchArgument(const std::vector<std::string>& arguments, const std::filesystem::path& resourceFolder) {
  if (const std::optional<std::string> project = projectArgument(arguments)) {
    // A refused URL gives "", so the launcher opens nothing.
    if (vantrel::looksLikeUrl(*project)) return vantrel::isLaunchableUrl(*project) ? *project : std::string();
    return endsWith(*project, ".js") ? *project : std::string();
  }
  const std::filesystem::path executable = arguments.empty() ? std::filesystem::path() : std::filesystem::path(arguments[0]);
  const std::filesystem::path beside = executable.parent_path() / "app.js";
  if (!executable.empty() && isReadableFile(beside)) {
    std::error_code error;
    // If making the path absolute fails, the relative path is used as it is.
    const std::filesystem::path absolute = std::filesystem::absolute(beside, error);
    return (error ? beside : absolute).string();
  }
  // A bare "app.js", which projectFolderOf maps to the resource folder unless the working folder
  // holds one.
  if (!resourceFolder.empty() && isReadableFile(resourceFolder / "app.js")) return "app.js";
  return "";
}

std::string argumentsJson(const std::vector<std::string>& arguments) {
  try {
    // One argument that cannot be encoded drops the whole list, not just itself.
    return nlohmann::json(arguments).dump();
  } catch (const nlohmann::json::exception&) {
    // Not UTF-8.
    return "[]";
  }
}
