#include "launcher.h"

#include "launch_argument.h"
#include "platform/print_line.h"
#include "script_file.h"

std::string runLauncher(vantrel::VantrelEngine& engine, const std::vector<std::string>& arguments,
                        const std::filesystem::path& resourceFolder) {
  const bool haveFolder = !resourceFolder.empty();
  if (auto initial = haveFolder ? readScriptFile((resourceFolder / "initial.js").string()) : std::nullopt) {
    platform::printLine("[VantrelApp] running initial.js (argv=\"" + launchArgument(arguments, resourceFolder) + "\")");
    engine.run(std::move(*initial));
    return "initial.js";
  }
  if (auto launcher = haveFolder ? readScriptFile((resourceFolder / "launcher.js").string()) : std::nullopt) {
    engine.run(std::move(*launcher));
    // JSON text is a script expression, so no argument can become code.
    const std::string json = argumentsJson(arguments);
    platform::printLine("[VantrelApp] launch(" + json + ")");
    // Back from a project, the launcher starts as if the command line named none.
    const std::vector<std::string> executableOnly(arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1));
    engine.run("launch(" + json + ")", "launch(" + argumentsJson(executableOnly) + ")");
    return "launcher.js";
  }
  platform::printLine("[VantrelApp] no Resources/initial.js or launcher.js found");
  return "";
}
