#include "engine_wiring.h"

#include "launch_argument.h"
#include "local_asset.h"
#include "native_view_functions.h"
#include "bridges/creator_utils_handler.h"
#include "engine/script_value.h"
#include "services/system/desktop_file_picker.h"
#include "services/resources/vantrel_resources.h"
#include "system_info.h"

#include <cstdlib>
#include <string_view>

std::string preferredLanguage() {
  // LANGUAGE is a preference list ("pt_BR:en"); the others name one locale.
  for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
    const char* value = std::getenv(variable);
    if (value == nullptr || *value == '\0') continue;
    std::string_view entry(value);
    entry = entry.substr(0, entry.find(':'));
    const size_t end = entry.find_first_of("_.@-");
    std::string code(entry.substr(0, end));
    if (code.empty() || code == "C" || code == "POSIX") continue;
    bool letters = true;
    for (char c : code) letters = letters && ((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'));
    if (!letters) continue;
    for (char& c : code) c = static_cast<char>(c | 0x20);
    return code;
  }
  return "en";
}

void wireEngine(vantrel::VantrelEngine& engine) {
  engine.creatorUtilsHandler().filePicker = vantrel::makeDesktopFilePicker();
  engine.setLanguage(preferredLanguage());
  installNativeViewFunctions(engine);
  // No AR sessions on Linux: scripts that ask for one hear so when they launch it.
  engine.registerARController("default", vantrel::makeUnsupportedARController);
}

const char* const kProvenanceScript = R"JS((function () {
  var physics = typeof _creator.physicsHasSupport === "function" && !!_creator.physicsHasSupport();
  console.log("[provenance] runtime 1.0.0 \u00b7 creator-gl physics=" + (physics ? "on" : "OFF"));
  if (!physics) {
    console.log("[provenance] WARNING: creator-gl reports NO physics support \u2014 a stale or DEBUG native slice (CREATOR_GL_PHYSICS off). 3D physics projects/playgrounds will not simulate.");
  }
})();)JS";

void wireApplication(vantrel::VantrelEngine& engine, const ApplicationWiring& wiring) {
  vantrel::DesktopFilePickerOptions picker;
  if (wiring.nativeWindowId) {
    picker.window = [windowId = wiring.nativeWindowId]() -> std::optional<std::string> {
      return vantrel::x11ParentWindow(windowId());
    };
  }
  engine.creatorUtilsHandler().filePicker = vantrel::makeDesktopFilePicker(std::move(picker));
  if (!wiring.resourceFolder.empty()) vantrel::VantrelResources::registerFolder(wiring.resourceFolder);
  engine.setLanguage(preferredLanguage());

  const std::vector<std::string> arguments = wiring.arguments;
  const std::filesystem::path resources = wiring.resourceFolder;
  engine.setFetchLocal([arguments, resources](const std::string& name) {
    const std::string launched = launchArgument(arguments, resources);
    // The project's own file is the one the command line named, whatever its name.
    if (auto project = readLaunchedProject(name, launched, resources)) return project;
    return loadLocalAsset(name, resources, projectFolderOf(launched, resources));
  });

  auto windowSize = wiring.windowSize;
  engine.registerCallback("_creatorUtils.systemInfo", [windowSize](JSContextRef, std::span<const JSValueRef>) {
    return vantrel::NativeResult{systemInfo(windowSize ? windowSize() : std::nullopt)};
  });
  // Once a project has quit back to the launcher, the launch argument is spent: the launcher
  // shows its home screen instead of opening the same project again.
  const vantrel::VantrelEngine* owner = &engine;
  engine.registerCallback("_creatorUtils.getArgv", [owner, arguments, resources](JSContextRef context,
                                                                                std::span<const JSValueRef>) {
    const std::string argument = owner->launcherReopened() ? std::string() : launchArgument(arguments, resources);
    return vantrel::NativeResult{vantrel::makeText(context, argument)};
  });
  // Why the project the command line names is not opened, for the launcher's home screen; empty
  // when it is opened, none is named, or the argument is spent.
  engine.registerCallback("_creatorUtils.getArgvProblem", [owner, arguments](JSContextRef context,
                                                                            std::span<const JSValueRef>) {
    std::string problem;
    if (!owner->launcherReopened()) {
      if (const std::optional<ProjectRefusal> refusal = projectRefusal(arguments)) problem = refusal->text();
    }
    return vantrel::NativeResult{vantrel::makeText(context, problem)};
  });

  installNativeViewFunctions(engine);
  engine.run(kProvenanceScript);
}
