#pragma once
// Which project the launcher is asked to open, from the command line: the first argument after
// the executable that is not a switch (switches begin with "-"); what follows it is the
// project's own.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

// The argument that names the project, as given; nothing when the command line names none.
std::optional<std::string> projectArgument(const std::vector<std::string>& arguments);

// Whether the switch `name` stands before the project argument: what follows the project is the
// project's own, "--verify" included.
bool switchGiven(const std::vector<std::string>& arguments, const std::string& name);

// Why the launcher does not open the project the command line names.
struct ProjectRefusal {
  std::string argument;  // as given, but a URL without its password
  std::string reason;
  // A missing or unreadable file or a folder ends the start; a file that is not a ".js" script
  // or a URL the launch rule refuses leaves the launcher's home screen on show, which says why.
  bool endsStart = false;

  std::string text() const { return argument + ": " + reason; }
};

// Nothing when the project can be opened or none is named. Looks at the file system.
std::optional<ProjectRefusal> projectRefusal(const std::vector<std::string>& arguments);

// The project argument when it is a URL the launch rule allows (schemes and hosts in any letter
// case) or a path ending ".js", else "". Without a project argument: "app.js" beside the
// executable (its full path); else "app.js" when the application's resource folder holds a
// readable one; else "".
std::string launchArgument(const std::vector<std::string>& arguments, const std::filesystem::path& resourceFolder);

// The arguments as a compact JSON array of strings; "[]" when they cannot be encoded.
std::string argumentsJson(const std::vector<std::string>& arguments);
