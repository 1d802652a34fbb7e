#include "launcher.h"

#include "engine/exception_handler.h"
#include "engine/script_value.h"
#include "launch_argument.h"
#include "platform/print_line.h"
#include "script_file.h"
#include "services/network/shown_url.h"

#include <optional>
#include <span>

namespace {

// The arguments as lines show them: URLs without their passwords.
std::vector<std::string> shownArguments(const std::vector<std::string>& arguments) {
  std::vector<std::string> shown;
  shown.reserve(arguments.size());
  for (const std::string& argument : arguments) shown.push_back(vantrel::withoutPassword(argument));
  return shown;
}

// _creatorUtils.reportStartFailure(text[, error]): a project that failed to start says so on
// standard error as an error that ends a running project does: "JavaScript error: " + text,
// then "    at " + where, when `error` carries where it happened.
void registerStartFailureReport(vantrel::VantrelEngine& engine) {
  engine.registerCallback("_creatorUtils.reportStartFailure",
                          [](JSContextRef context, std::span<const JSValueRef> arguments) {
                            if (arguments.empty()) return vantrel::NativeResult{};
                            const std::string text = vantrel::withoutPassword(vantrel::toText(context, arguments[0]));
                            platform::printErrorLine("JavaScript error: " + text);
                            const std::optional<vantrel::ScriptLocation> where =
                                arguments.size() > 1 ? vantrel::exceptionLocation(context, arguments[1]) : std::nullopt;
                            if (where) platform::printErrorLine(vantrel::locationLine(*where));
                            return vantrel::NativeResult{};
                          });
}

}  // namespace

std::string runLauncher(vantrel::VantrelEngine& engine, const std::vector<std::string>& arguments,
                        const std::filesystem::path& resourceFolder) {
  const bool haveFolder = !resourceFolder.empty();
  registerStartFailureReport(engine);
  const std::string initialPath = haveFolder ? (resourceFolder / "initial.js").string() : std::string();
  if (auto initial = haveFolder ? readScriptFile(initialPath) : std::nullopt) {
    platform::printLine("[VantrelApp] running initial.js (argv=\"" +
                        vantrel::withoutPassword(launchArgument(arguments, resourceFolder)) + "\")");
    engine.run(std::move(*initial), initialPath);
    return "initial.js";
  }
  const std::string launcherPath = haveFolder ? (resourceFolder / "launcher.js").string() : std::string();
  if (auto launcher = haveFolder ? readScriptFile(launcherPath) : std::nullopt) {
    engine.run(std::move(*launcher), launcherPath);
    // JSON text is a script expression, so no argument can become code.
    const std::string json = argumentsJson(arguments);
    platform::printLine("[VantrelApp] launch(" + argumentsJson(shownArguments(arguments)) + ")");
    // Back from a project, the launcher starts as if the command line named none.
    const std::vector<std::string> executableOnly(arguments.begin(), arguments.begin() + (arguments.empty() ? 0 : 1));
    engine.run("launch(" + json + ")", {}, "launch(" + argumentsJson(executableOnly) + ")");
    return "launcher.js";
  }
  platform::printLine("[VantrelApp] no Resources/initial.js or launcher.js found");
  return "";
}
