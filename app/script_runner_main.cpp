// vantrel-script [--timeout SECONDS] [--frames] FILE.js
// Runs FILE.js as the boot script of a headless engine, wired as the application wires its own,
// hosting the UI in an offscreen root (800 x 600 until test.resize) and offering the test
// interface of runner_test_functions.h, until the script calls test.exit(code) or
// _creatorUtils.quit(), or the timeout passes (default 10 s). Exits with the script's code (0 for
// quit), 124 on timeout, 2 on a usage or file error. A project the script opens with
// _creatorUtils.run quits back to the script, as to a launcher.
// fetchLocal finds files in the resource folders and beside FILE.js, as the application does for
// the project it launches; errors name FILE.js as their source. The application's resource folder
// is VANTREL_APP_RESOURCES, else "resources" beside the runner, else the application's of the
// build that made the runner. Scene views draw only when test.render2d or test.render3d asks,
// unless --frames makes them draw 60 times a second as in a window.

#include "runtime/vantrel_engine.h"
#include "bridges/creator_utils_handler.h"
#include "engine_wiring.h"
#include "local_asset.h"
#include "offscreen_root.h"
#include "runner_frames.h"
#include "ui/creator_ui_store.h"
#include "ui/hosting/window_content_host.h"
#include "viewer/rezazad2o_view.h"
#include "viewer/zoduvor_izodar.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "runner_test_functions.h"
#include "script_file.h"
#include "services/resources/vantrel_resources.h"

#include <glib.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace {

constexpr int kTimeoutStatus = 124;
constexpr int kUsageStatus = 2;
constexpr double kDefaultTimeoutSeconds = 10;
constexpr double kMaxTimeoutSeconds = 24 * 60 * 60;

int usage() {
  platform::printErrorLine("usage: vantrel-script [--timeout SECONDS] [--frames] FILE.js");
  return kUsageStatus;
}

// The application's resource folder as the application finds its own; a runner without one
// beside it (as in the build folder) reads the one of the application it was built with.
std::filesystem::path applicationResources() {
  const std::filesystem::path folder = vantrel::VantrelResources::applicationFolder();
  const char* forced = std::getenv("VANTREL_APP_RESOURCES");
  std::error_code error;
  if ((forced != nullptr && *forced != '\0') || std::filesystem::is_directory(folder, error)) return folder;
  return VANTREL_BUILD_APP_RESOURCES;
}

// Seconds in the C locale's spelling; nothing unless a finite number above 0.
std::optional<double> parseSeconds(const char* text) {
  char* end = nullptr;
  const double value = g_ascii_strtod(text, &end);
  if (end == text || *end != '\0' || !std::isfinite(value) || value <= 0) return std::nullopt;
  return value < kMaxTimeoutSeconds ? value : kMaxTimeoutSeconds;
}

// There is no launcher to go back to: the world of the runner's own script ends the run when it
// quits, with status 0 (rebuilding it would start the script again, and its quit again, until the
// timeout). Worlds it opened quit back to it as the engine does. The runner names no trusted
// launchers, so its trusted world is the one its script runs in.
void endRunOnQuit(vantrel::VantrelEngine& engine, vantrel::RunnerTest& test) {
  vantrel::CreatorUtilsHandler::OnQuit backToScript = engine.creatorUtilsHandler().onQuit;
  engine.creatorUtilsHandler().onQuit = [&engine, &test, backToScript](JSContextRef caller) {
    const bool current = caller != nullptr && JSContextGetGlobalContext(caller) == engine.currentContext();
    if (!current || !engine.currentWorldTrusted()) {
      if (backToScript) backToScript(caller);
      return;
    }
    if (test.exitStatus) return;  // the first exit wins
    test.exitStatus = 0;
    engine.endRun();
    platform::quitMainLoop();
  };
}

}  // namespace

int main(int argc, char** argv) {
  double timeoutSeconds = kDefaultTimeoutSeconds;
  bool frames = false;
  std::optional<std::string> path;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--timeout") {
      if (i + 1 >= argc) return usage();
      std::optional<double> seconds = parseSeconds(argv[++i]);
      if (!seconds) return usage();
      timeoutSeconds = *seconds;
    } else if (argument == "--frames") {
      frames = true;
    } else if (!path && (argument.empty() || argument[0] != '-')) {
      path = argument;
    } else {
      return usage();
    }
  }
  if (!path) return usage();
  std::string reason;
  std::optional<std::string> code = readScriptFile(*path, &reason);
  if (!code) {
    platform::printErrorLine("vantrel-script: cannot read " + *path + ": " + reason);
    return kUsageStatus;
  }

  int status = 0;
  {
    vantrel::VantrelEngine engine;
    wireEngine(engine);
    // Local assets as the application finds a launched project's: the resource lookup and the
    // application's resource folder, then the folder of the script itself.
    std::error_code error;
    const std::filesystem::path projectFolder = std::filesystem::absolute(*path, error).parent_path();
    engine.setFetchLocal([resources = applicationResources(), projectFolder](const std::string& name) {
      return loadLocalAsset(name, resources, projectFolder);
    });
    // Screens and widgets get real frames in the root, as in a window.
    vantrel::OffscreenRoot offscreenRoot(engine.creatorUI());
    // A 2D or 3D scene opened by the script shows beneath the UI, as in the window, drawing
    // only when a test function asks, or at the runner's own ticks with --frames.
    offscreenRoot.showSceneViews(engine);
    std::optional<vantrel::RunnerFrames> sceneFrames;
    if (frames) sceneFrames.emplace(engine, offscreenRoot);
    vantrel::RunnerTest test{engine, offscreenRoot, std::nullopt};
    vantrel::registerRunnerTestFunctions(test);
    endRunOnQuit(engine, test);

    struct Timeout {
      vantrel::VantrelEngine& engine;
      bool passed = false;
    } timeout{engine};
    const guint timeoutSource = g_timeout_add_full(
        G_PRIORITY_HIGH, static_cast<guint>(std::ceil(timeoutSeconds * 1000)),
        [](gpointer data) -> gboolean {
          auto* bound = static_cast<Timeout*>(data);
          bound->passed = true;
          bound->engine.endRun();
          platform::quitMainLoop();
          return G_SOURCE_REMOVE;
        },
        &timeout, nullptr);

    engine.run(*code, *path);
    platform::runMainLoop();
    if (!timeout.passed) g_source_remove(timeoutSource);
    if (!test.exitStatus) {
      char seconds[32];
      std::snprintf(seconds, sizeof seconds, "%g", timeoutSeconds);
      platform::printErrorLine(std::string("vantrel-script: timed out after ") + seconds + " s");
      return kTimeoutStatus;
    }
    status = *test.exitStatus;
  }
  return status;
}
