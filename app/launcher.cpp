#include "launcher.h"

#include "launch_argument.h"
#include "platform/print_line.h"
#include "script_file.h"

std::string runLauncher(vantrel::VantrelEngine& engine, const std::vector<std::string>& arguments,
                        const std::filesystem::path& resourceFolder) {
  const bool haveFolder = !resourceFolder.empty();
  const std::string initialPath = haveFolder ? (resourceFolder / "initial.js").string() : std::string();
  if (auto initial = haveFolder ? readScriptFile(initialPath) : std::nullopt) {
    platform::printLine("[VantrelApp] running initial.js (argv=\"" + launchArgument(arguments, resourceFolder) + "\")");
    engine.run(std::move(*initial), initialPath);
    return "initial.js";
  }
  const std::string launcherPath = haveFolder ? (resourceFolder / "launcher.js").string() : std::string();
  if (auto launcher = haveFolder ? readScriptFile(launcherPath) : std::nullopt) {
    engine.run(std::move(*launcher), launcherPath);
    // JSON text is a script expression, so no argument can become code.
    const std::string json = argumentsJson(arguments);
    platform::printLine("[VantrelApp] launch(" + json + ")");
    // Back from a project, the launcher starts as if the command line named none.
    const std::vector<std::string> executableOnly(arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1));
    engine.run("launch(" + json + ")", {}, "launch(" + argumentsJson(executableOnly) + ")");
    return "launcher.js";
  }
  platform::printLine("[VantrelApp] no Resources/initial.js or launcher.js found");
  return "";
}
