// vantrel: runs a script application. Until the window lands it runs the application's
// provenance script and then one script file as its boot code in a headless engine, and ends when
// the script has nothing scheduled (no timer, loop or animation) or on SIGINT or SIGTERM.

#include "engine/animation_manager.h"
#include "engine/timer_manager.h"
#include "engine/vantrel_engine.h"
#include "engine_wiring.h"
#include "platform/main_loop.h"
#include "platform/print_line.h"
#include "script_file.h"

#include <glib-unix.h>
#include <glib.h>

#include <csignal>
#include <string>

namespace {

// Reports the runtime version and whether the 3D layer has physics; leaves no global behind.
constexpr const char* kProvenanceScript = R"JS((function () {
  var physics = typeof _creator.physicsHasSupport === "function" && !!_creator.physicsHasSupport();
  console.log("[provenance] runtime 1.0.0 \u00b7 creator-gl physics=" + (physics ? "on" : "OFF"));
  if (!physics) {
    console.log("[provenance] WARNING: creator-gl reports NO physics support \u2014 a stale or DEBUG native slice (CREATOR_GL_PHYSICS off). 3D physics projects/playgrounds will not simulate.");
  }
})();)JS";

constexpr guint kIdleCheckMs = 100;

gboolean quitOnSignal(gpointer) {
  platform::quitMainLoop();
  return G_SOURCE_CONTINUE;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    platform::printErrorLine("usage: vantrel <script.js>");
    return 2;
  }
  const std::string path = argv[1];
  std::optional<std::string> code = readScriptFile(path);
  if (!code) {
    platform::printErrorLine("vantrel: cannot read " + path);
    return 1;
  }

  vantrel::VantrelEngine engine;
  wireEngine(engine);
  engine.run(kProvenanceScript);
  engine.run(*code);

  g_unix_signal_add(SIGINT, quitOnSignal, nullptr);
  g_unix_signal_add(SIGTERM, quitOnSignal, nullptr);
  g_timeout_add(
      kIdleCheckMs,
      [](gpointer data) -> gboolean {
        auto& running = *static_cast<vantrel::VantrelEngine*>(data);
        if (running.timerManager().timerCount() == 0 && running.animationManager().loopCount() == 0 &&
            running.animationManager().animationCount() == 0) {
          platform::quitMainLoop();
        }
        return G_SOURCE_CONTINUE;
      },
      &engine);
  platform::runMainLoop();
  return 0;
}
