#include "launch_argument.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <system_error>

namespace {

bool startsWith(const std::string& text, std::string_view prefix) { return text.compare(0, prefix.size(), prefix) == 0; }

bool endsWith(const std::string& text, std::string_view suffix) {
  return text.size() >= suffix.size() && text.compare(text.size() - suffix.size(), suffix.size(), suffix) == 0;
}

bool isReadableFile(const std::filesystem::path& path) {
  std::error_code error;
  if (!std::filesystem::is_regular_file(path, error)) return false;
  std::ifstream file(path, std::ios::binary);
  return file.good();
}

}  // namespace

bool isLaunchableUrl(const std::string& url) {
  if (startsWith(url, "https://")) return url.size() > 8;
  if (!startsWith(url, "http://")) return false;
  std::string rest = url.substr(7);
  rest = rest.substr(0, rest.find_first_of("/?#"));
  if (const size_t at = rest.rfind('@'); at != std::string::npos) return false;  // no user info games
  std::string host;
  if (startsWith(rest, "[")) {
    host = rest.substr(0, rest.find(']') == std::string::npos ? rest.size() : rest.find(']') + 1);
  } else {
    host = rest.substr(0, rest.find(':'));
  }
  if (host == "localhost" || host == "[::1]") return true;
  // 127.0.0.0/8 written as four decimal parts.
  if (!startsWith(host, "127.")) return false;
  int parts = 0;
  size_t start = 0;
  while (start <= host.size()) {
    const size_t end = host.find('.', start);
    const std::string part = host.substr(start, end == std::string::npos ? std::string::npos : end - start);
    if (part.empty() || part.size() > 3 || part.find_first_not_of("0123456789") != std::string::npos) return false;
    if (std::stoi(part) > 255) return false;
    ++parts;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return parts == 4;
}

std::string launchArgument(const std::vector<std::string>& arguments, const std::filesystem::path& resourceFolder) {
  for (size_t i = 1; i < arguments.size(); ++i) {
    const std::string& argument = arguments[i];
    if (startsWith(argument, "http://") || startsWith(argument, "https://")) {
      if (isLaunchableUrl(argument)) return argument;
      continue;
    }
    if (endsWith(argument, ".js") && !startsWith(argument, "-")) return argument;
  }
  const std::filesystem::path executable = arguments.empty() ? std::filesystem::path() : std::filesystem::path(arguments[0]);
  const std::filesystem::path beside = executable.parent_path() / "app.js";
  if (!executable.empty() && isReadableFile(beside)) {
    std::error_code error;
    const std::filesystem::path absolute = std::filesystem::absolute(beside, error);
    return (error ? beside : absolute).string();
  }
  if (!resourceFolder.empty() && isReadableFile(resourceFolder / "app.js")) return "app.js";
  return "";
}

std::string argumentsJson(const std::vector<std::string>& arguments) {
  try {
    return nlohmann::json(arguments).dump();
  } catch (const nlohmann::json::exception&) {
    // Not UTF-8.
    return "[]";
  }
}
