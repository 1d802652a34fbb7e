#pragma once
// The engine set-up that the application and the headless runner share.

#include "runtime/vantrel_engine.h"
#include "platform/view/geometry.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

// The user's first preferred language as a bare language code ("pt" for "pt_BR.UTF-8"); "en"
// when none is set or it names no language ("C", "POSIX").
std::string preferredLanguage();

// Gives a new engine what the host supplies before any script runs. No window: the desktop's
// file chooser without a parent, and shares are written but not shown.
void wireEngine(vantrel::VantrelEngine& engine);

// Reports the runtime version and whether the 3D layer has physics; leaves no global behind.
extern const char* const kProvenanceScript;

struct ApplicationWiring {
  std::vector<std::string> arguments;  // the whole command line, executable first
  std::filesystem::path resourceFolder;
  // The container's size while there is one.
  std::function<std::optional<platform::view::Size>()> windowSize;
  // The window's X11 id (0 when it has none), the parent of file choosers and shares.
  std::function<std::uint64_t()> nativeWindowId;
};

// The application's wiring, in order: the desktop file picker, its resource folder registered,
// the language, the local asset hook, "_creatorUtils.systemInfo", "_creatorUtils.getArgv" and
// "_creatorUtils.getArgvProblem", then the provenance script.
// The UI store's hooks are the caller's last step.
void wireApplication(vantrel::VantrelEngine& engine, const ApplicationWiring& wiring);
